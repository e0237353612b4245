// Crop, zoom, view and output-size arithmetic for an output fitted to the picture's shape
// (Trimora's geometry; geometry_steps.h runs it). Each rule is a pure function: it takes the
// input and the geometry as it stands and returns the new geometry.
//
// Sizes are unsigned 32-bit, reals are doubles, and every real-to-integer conversion truncates
// toward zero. View positions (the frame, its centre) are pixels of the original view's picture
// area, whose extent is m_szViewArea.
#pragma once

#include "core/geometry/geometry_input.h"

namespace core {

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

// Installing a source of W x H: aspect ratios, target size (from N), view scale and view size.
Geometry SetSourceShape(const GeometryInput& in, Geometry geom);

// Target size after N changed by the size slider: both sides N, then the short side from the
// aspect (height when m_nOutHeight < m_nOutWidth, otherwise width), truncated.
Geometry FitTargetToOutputSize(Geometry geom);

// The output size and the crop's extent for zoom position z (0..100). While the user changes
// zoom or size (in.tracking), a crop growing past the right or bottom edge is pushed back.
Geometry ComputeGeometry(const GeometryInput& in, Geometry geom, int zoom);

// Recomputes the view scale and size, takes the crop spans and places the frame around
// m_ptCropCentre.
Geometry FitOriginalView(const GeometryInput& in, Geometry geom);

// Centres the frame on `centre` (view pixels), clamped to the image and the view area, and
// derives the crop's position and m_rcCropFrame. The centre is not written back.
Geometry PlaceCropFrame(const GeometryInput& in, Geometry geom, Point centre);

// Stores in m_dViewScale the double-precision scale and in m_nZoomMark the zoom position at
// which one output pixel equals one source pixel (may be negative or 100).
Geometry MarkActualPixels(const GeometryInput& in, Geometry geom);

// For a newly loaded source: display ratio from the current N, in standalone mode N = long / 2
// (at least 32), the target size in unsigned arithmetic, and the size slider: 32 up to the
// source's longer side, page 16, at N.
Geometry ApplyOutputSizeRule(const GeometryInput& in, Geometry geom);

// The size slider's upper end after a load: the source's longer side.
unsigned SizeSliderMaximum(const GeometryInput& in);
// The size slider's upper end after the Options dialog changed the output size.
unsigned FitSizeSliderRange(const GeometryInput& in, const Geometry& geom);

// The frame centre of a fresh image: about the middle of a 300-pixel view.
Point DefaultCropCentre(const GeometryInput& in);

// The geometry of the full update after a change of output size, rotation or options: display
// ratio, render size for a quarter turn, ComputeGeometry(m_nZoom), MarkActualPixels and
// FitOriginalView.
Geometry ApplyOutputSize(const GeometryInput& in, Geometry geom);

// The resets after a load (session_actions.h says when they run).
// ResetAfterLoad: zoom kept when 0..100 (else 100), ApplyOutputSizeRule, crop = m_rcRestore,
// centre from it (or the default), then ComputeGeometry, MarkActualPixels and FitOriginalView.
// (The session action resets rotation and adjustments before it.)
Geometry ResetAfterLoad(const GeometryInput& in, Geometry geom);
// A crop handed over for a restore: its right and bottom are both nonzero.
bool HasRestoredCrop(const SourceRect& crop);
// The frame centre in view pixels of a restored crop, at view scale `scale`.
Point RestoredCropCentre(const SourceRect& crop, double scale);
// ShowWholeImage: zoom 100, centre (150, 150), ComputeGeometry(100), FitOriginalView.
Geometry ShowWholeImage(const GeometryInput& in, Geometry geom);
// ResetForDefaultImage: zoom 100, the default centre, ComputeGeometry(100), MarkActualPixels,
// FitOriginalView.
Geometry ResetForDefaultImage(const GeometryInput& in, Geometry geom);
// ResetZoom (after the Options dialog in Scale mode): zoom 100, centre (150, 150),
// ComputeGeometry(100), FitOriginalView.
Geometry ResetZoom(const GeometryInput& in, Geometry geom);

// The batch run's geometry: N capped at the source's longer side for a small source,
// ComputeGeometry(m_nZoom), and the crop: the whole source at zoom 100, otherwise the extent of
// that zoom centred in the source.
Geometry BatchGeometry(const GeometryInput& in, Geometry geom);

// The original view's picture area for the installed source: trunc(W / S) x trunc(H / S).
Size OriginalViewArea(const ImageSession& session);
// The size of the original view control: the view area + 4 on each axis.
Size OriginalViewControlSize(const ImageSession& session);
// The size of the output view control: the rotated output size / n, each capped at 256, + 4.
Size OutputViewControlSize(const ImageSession& session);
// The square output's view control: a square of min(N / n, 256) + 4, whatever the rotation.
Size SquareOutputViewControlSize(const ImageSession& session);

// Real to integer, truncating toward zero; values beyond the type's range saturate, NaN gives 0.
int TruncToInt(double value);
unsigned TruncToUnsigned(double value);

}  // namespace core
