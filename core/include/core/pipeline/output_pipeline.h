// The output pipeline: copy the source, sharpen, lighten or darken, smooth, cut out the crop and
// scale it to the output size, rotate.
#pragma once

#include "core/errors/error.h"
#include "core/session/image_session.h"

namespace core {

// What a render produced: the picture (pixels.width x pixels.height), or an error and no pixels.
struct RenderResult {
    PixelBuffer pixels;
    Error error;
};

// Renders the output. With onScreen the result is reduced by the display ratio n computed from
// the current N, and the adjustments apply only when m_bAutoUpdate is set; without it the result
// is full size with every adjustment. Sets m_nRenderWidth x m_nRenderHeight (swapped for a
// quarter turn) and m_strStatus.
//
// The result is (m_nRenderWidth / n) x (m_nRenderHeight / n) pixels and owns exactly that many.
// It is empty, with the error, when memory runs out or a step fails; the source is never
// changed. Nothing is rendered without a source (empty result, no error).
RenderResult RenderOutput(ImageSession& session, bool onScreen);

// Where the on-screen rendition of a square output sits inside the N x N square view: half of
// what the (turned) output leaves of N on each axis, reduced by the display ratio.
Point SquareViewOffset(const ImageSession& session);

}  // namespace core
