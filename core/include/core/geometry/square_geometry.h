// The square output's arithmetic (geometry_steps.h runs it), pure functions like those of
// geometry.h: the output is always
// N x N; the zoom position c maps onto a square window of the source, the picture is placed
// inside the square and padded with the matte colour m_crColor where it does not fill it.
//
// c = 80: the shorter side fills the square (the longer one is cropped); c = 90: the longer side
// fits (the shorter one is padded); below 80 the window shrinks; above 90 (above 80 for a square
// source) the picture shrinks inside the square. Reals are doubles, conversions truncate.
#pragma once

#include "core/geometry/geometry_input.h"
#include "core/pipeline/output_pipeline.h"

namespace core {

// The largest output size and the size slider's step.
inline constexpr unsigned kSquareMaximumSide = 512;
inline constexpr unsigned kSquareSizeStep = 16;
// The zoom position where the shorter side fills the square, where a square output starts.
inline constexpr int kSquareFillZoom = 80;

// A: source pixels per output pixel at zoom position `zoom`.
double SquareScale(const GeometryInput& in, const Geometry& geom, int zoom);

// The placed size m_nOutWidth x m_nOutHeight, the padding m_nPadX/Y and the crop for zoom
// position `zoom`. With `recentre`, or from zoom 80 up, the window starts at the top-left corner.
// While the user changes zoom or size a window growing past the right or bottom edge is pushed
// back. Outside a batch run in standalone mode, m_bMatteEnabled follows zoom > 80.
Geometry ComputeSquareGeometry(const GeometryInput& in, Geometry geom, int zoom, bool recentre);

// m_nZoomMark: the zoom position up to which the output is not reduced (80 when the shorter
// side is N, 0 when it is smaller).
Geometry MarkSquareActualPixels(const GeometryInput& in, Geometry geom);

// The view scale and size; the crop widened to a square unless a side spans the whole picture;
// the frame placed around m_ptCropCentre.
Geometry FitSquareOriginalView(const GeometryInput& in, Geometry geom);

// After a change of source: the display ratio, and in standalone mode N (the largest of 16, 32,
// 64, 128, 256 within the shorter side) and the size slider (1 to min(short side, 512) / 16,
// position N / 16).
Geometry ApplySquareOutputSizeRule(const GeometryInput& in, Geometry geom);

// The frame centre of a fresh picture: the middle of the 300-pixel view along the longer side.
Point SquareDefaultCentre(const GeometryInput& in);

// The batch square run (not standalone): a square source not smaller than N at zoom 80, and the
// crop a centred square (the shorter side at 80, the whole picture at 90, the geometry's window
// at any other zoom). A small square source at 90 is padded, not enlarged.
Geometry MakeSquareInBatch(const GeometryInput& in, Geometry geom);

// The full-size output rendered and centred on an N x N square of the matte colour; an odd
// difference leaves the extra column or row on the right or at the bottom. Status
// "Padding Image".
RenderResult PadToSquare(ImageSession& session);

}  // namespace core
