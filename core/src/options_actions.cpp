#include "core/options_actions.h"

#include "core/geometry.h"
#include "core/geometry_policy.h"

namespace core {
namespace {

// The output's proportions and the target size for N, both from the source's shape.
void FitTargetToSource(ImageSession& s) {
    const unsigned w = s.m_nSrcWidth;
    const unsigned h = s.m_nSrcHeight;
    const unsigned n = s.m_nOutputSize;
    s.m_dAspectWH = static_cast<double>(w) / h;
    s.m_dAspectHW = static_cast<double>(h) / w;
    s.m_nTargetWidth = n;
    s.m_nTargetHeight = n;
    if (h < w)
        s.m_nTargetHeight = TruncToUnsigned(s.m_dAspectHW * n);
    else
        s.m_nTargetWidth = TruncToUnsigned(s.m_dAspectWH * n);
}

// The entered output size becomes the target and the shape the output keeps; the crop starts
// at the top-left corner with that size, and the zoom goes to the mark.
void FitTargetToEnteredSize(ImageSession& s) {
    const unsigned w = s.m_nOutWidth;
    const unsigned h = s.m_nOutHeight;
    s.m_nTargetWidth = w;
    s.m_nTargetHeight = h;
    s.m_rcCrop = {0, 0, static_cast<int>(w), static_cast<int>(h)};
    s.m_dAspectWH = static_cast<double>(w) / h;
    s.m_dAspectHW = static_cast<double>(h) / w;
    s.Geometry().MarkActualPixels(s);
    // A mark below 0 (a smallest crop already coarser than 1:1) is kept as the zoom: positions
    // up to 1 give the same crop, and the slider shows its nearest end.
    s.m_nZoom = s.m_nZoomMark;
}

}  // namespace

ViewUpdate RefitAfterOptions(ImageSession& s) {
    if (!s.HasSource() || s.m_nOutWidth == 0 || s.m_nOutHeight == 0) return {};
    FitSizeSliderToOutput(s);
    if (s.m_bScaleMode) {
        ResetZoom(s);  // zoom 100, the frame centred, the crop for the whole picture
        FitTargetToSource(s);
    } else {
        FitTargetToEnteredSize(s);
    }
    // The full update renders the output view once, from the final geometry.
    return UpdateOutputSize(s);
}

}  // namespace core
