// The output pipeline: copy the source, sharpen, lighten or darken, smooth, cut out the crop and
// scale it to the output size, rotate.
#pragma once

#include "core/image_session.h"
#include "core/window_operations.h"

namespace core {

// Renders the output. With onScreen the result is reduced by the display ratio n and the
// adjustments apply only when m_bAutoUpdate is set; without it the result is full size with
// every adjustment. Sets m_nRenderWidth x m_nRenderHeight (swapped for a quarter turn, after
// which SizeOutputView is called) and m_strStatus.
//
// The result's width x height is (m_nRenderWidth / n) x (m_nRenderHeight / n) and it owns
// exactly that many pixels. It is empty when memory runs out or a step fails (each reported in
// a message box); the source is never changed.
PixelBuffer RenderOutput(ImageSession& session, WindowOperations& window, bool onScreen);

// RenderOutputView's session part: frees m_pOutputView, sets m_strStatus to "Rendering" and
// stores a new on-screen render in it. The window invalidates the view afterwards.
void RefreshOutputView(ImageSession& session, WindowOperations& window);

}  // namespace core
