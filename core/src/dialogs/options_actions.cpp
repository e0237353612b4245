#include "core/dialogs/options_actions.h"

#include "core/geometry/geometry.h"
#include "core/geometry/geometry_steps.h"

#include <algorithm>

namespace core {
namespace {

// The output's proportions and the target size for N, both from the source's shape.
void FitTargetToSource(ImageSession& s) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    const unsigned n = s.geometry.m_nOutputSize;
    s.geometry.m_dAspectWH = static_cast<double>(w) / h;
    s.geometry.m_dAspectHW = static_cast<double>(h) / w;
    s.geometry.m_nTargetWidth = n;
    s.geometry.m_nTargetHeight = n;
    if (h < w)
        s.geometry.m_nTargetHeight = TruncToUnsigned(s.geometry.m_dAspectHW * n);
    else
        s.geometry.m_nTargetWidth = TruncToUnsigned(s.geometry.m_dAspectWH * n);
}

// The entered output size becomes the target and the shape the output keeps; the crop starts
// at the top-left corner with that size, and the zoom goes to the mark.
void FitTargetToEnteredSize(ImageSession& s) {
    const unsigned w = s.geometry.m_nOutWidth;
    const unsigned h = s.geometry.m_nOutHeight;
    s.geometry.m_nTargetWidth = w;
    s.geometry.m_nTargetHeight = h;
    s.geometry.m_rcCrop = {0, 0, static_cast<int>(w), static_cast<int>(h)};
    s.geometry.m_dAspectWH = static_cast<double>(w) / h;
    s.geometry.m_dAspectHW = static_cast<double>(h) / w;
    RunGeometryStep(s, GeometryStep::Mark);
    // The zoom is the slider's position at the mark: a mark below 0 (a smallest crop already
    // coarser than 1:1) puts it at the slider's lower end.
    s.geometry.m_nZoom = std::clamp(s.geometry.m_nZoomMark, 0, 100);
}

}  // namespace

ViewUpdate RefitAfterOptions(ImageSession& s) {
    if (!s.HasSource() || s.geometry.m_nOutWidth == 0 || s.geometry.m_nOutHeight == 0) return {};
    FitSizeSliderToOutput(s);
    if (s.options.m_bScaleMode) {
        // Zoom 100, the frame centred, the crop for the whole picture.
        s.geometry = ResetZoom(GeometryInputOf(s), s.geometry);
        FitTargetToSource(s);
    } else {
        FitTargetToEnteredSize(s);
    }
    // The full update renders the output view once, from the final geometry.
    return UpdateOutputSize(s);
}

}  // namespace core
