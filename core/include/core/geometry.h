// Crop, zoom, view and output-size arithmetic of the session. Pure functions of the session: no
// control is touched and nothing is drawn. A window implements its operations of the same name
// by calling these and then updating its controls from the session (zoom slider position =
// m_nZoom, its marked range 0..m_nZoomMark, size slider range 32..SizeSliderMaximum(), edit =
// m_nOutputSize, size texts, frame = m_rcCropFrame).
//
// Sizes are unsigned 32-bit, reals are doubles, and every real-to-integer conversion truncates
// toward zero. `inner` is always the original view's inner rectangle in the window's client
// coordinates (the view control's rectangle shrunk by its 2-pixel border).
#pragma once

#include "core/image_session.h"

namespace core {

struct Size {
    unsigned width = 0;
    unsigned height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// 1/300 in single precision (0.0033333334140479565), used for the view scale.
inline constexpr double kViewScaleStep = static_cast<double>(0.0033333334f);
// 1/300 in double precision, used by MarkActualPixels.
inline constexpr double kMarkScaleStep = 1.0 / 300.0;
// Longest side of the original view.
inline constexpr unsigned kViewExtent = 300;
// Smallest output size and the size slider's lower end.
inline constexpr unsigned kMinimumOutputSize = 32;

// n = N / 256 rounded up; an output size of 0 counts as 1.
unsigned DisplayRatio(unsigned outputSize);

// S as FitOriginalView computes it: max(W, H) x the single-precision 1/300, or 1.0 below 300.
double ViewScale(unsigned width, unsigned height);
// The view size for scale S: W x H when neither side exceeds 300, else trunc(W / S) x trunc(H / S).
Size ViewSize(unsigned width, unsigned height, double scale);

// Installing a source of m_nSrcWidth x m_nSrcHeight: aspect ratios, target size (from N),
// view scale and view size.
void SetSourceShape(ImageSession& session);

// Target size after N changed by the size slider: both sides N, then the short side from the
// aspect (height when m_nOutHeight < m_nOutWidth, otherwise width), truncated.
void FitTargetToOutputSize(ImageSession& session);

// The output size and the crop's extent for zoom position z (0..100).
void ComputeGeometry(ImageSession& session, int zoom);

// Recomputes the view scale and size, takes the crop spans and places the frame around
// m_ptCropCentre.
void FitOriginalView(ImageSession& session, const Rect& inner);

// Centres the frame on `centre` (view pixels relative to the inner rectangle), clamped to the
// image, and derives the crop's position and m_rcCropFrame. The centre is not written back.
void PlaceCropFrame(ImageSession& session, Point centre, const Rect& inner);

// Stores in m_dViewScale the double-precision scale and in m_nZoomMark the zoom position at
// which one output pixel equals one source pixel; returns the mark (may be negative or 100).
int MarkActualPixels(ImageSession& session);

// For a newly loaded source: display ratio from the current N, in standalone mode N = long / 2
// (at least 32), and the target size in unsigned arithmetic.
void ApplyOutputSizeRule(ImageSession& session);

// The size slider's upper end after a load: the source's longer side.
unsigned SizeSliderMaximum(const ImageSession& session);
// The size slider's upper end after the Options dialog changed the output size.
unsigned FitSizeSliderRange(const ImageSession& session);

// The frame centre of a fresh image: about the middle of a 300-pixel view.
Point DefaultCropCentre(const ImageSession& session);

// The full update after a change of output size, rotation or options, without its control
// steps: display ratio, render size for a quarter turn, ComputeGeometry(m_nZoom),
// MarkActualPixels and FitOriginalView. The window reads N back from its edit before, and
// renders and sizes the output view after.
void ApplyOutputSize(ImageSession& session, const Rect& inner);

// The resets after a load (see window_operations.h for who calls them).
// ResetAfterLoad: zoom kept when 0..100 (else 100), ApplyOutputSizeRule, rotation and
// adjustments reset, crop = m_rcRestore, centre from it (or the default), then ComputeGeometry,
// MarkActualPixels and FitOriginalView.
void ResetAfterLoad(ImageSession& session, const Rect& inner);
// ShowWholeImage: zoom 100, centre (150, 150), ComputeGeometry(100), FitOriginalView. The window
// then runs its full update (ApplyOutputSize).
void ShowWholeImage(ImageSession& session, const Rect& inner);
// ResetForDefaultImage: zoom 100, m_nBlurPos 10, the default centre, ComputeGeometry(100),
// MarkActualPixels, FitOriginalView. The window renders the output view.
void ResetForDefaultImage(ImageSession& session, const Rect& inner);
// ResetZoom (after the Options dialog in Scale mode): zoom 100, centre (150, 150),
// ComputeGeometry(100), FitOriginalView.
void ResetZoom(ImageSession& session, const Rect& inner);

// The size of the original view control: the view size + 4 on each axis.
Size OriginalViewControlSize(const ImageSession& session);
// The size of the output view control: the rotated output size / n, each capped at 256, + 4.
Size OutputViewControlSize(const ImageSession& session);

// Real to integer, truncating toward zero; values beyond the type's range saturate, NaN gives 0.
int TruncToInt(double value);
unsigned TruncToUnsigned(double value);

}  // namespace core
