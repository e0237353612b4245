/*
 * Computes the geometry of a square output, in which a picture is either cropped to a square
 * window or fitted inside with matte around it. SquareScale turns the zoom into source pixels per
 * output pixel, and ComputeSquareGeometry derives the window, the placed size and the padding from
 * it. The mark and view steps then build on that crop, while MakeSquareInBatch centres it in the
 * source instead. PadToSquare runs last, pasting the rendered picture onto a filled square.
 */
#include "core/geometry/square_geometry.h"

#include "core/geometry/geometry.h"
#include "core/session/pixel_memory.h"
#include "src/geometry/geometry_support.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace core {
namespace {

// The zoom position where the shorter side fills the square, and where the longer side fits it.
constexpr int kFillZoom = kSquareFillZoom;
constexpr int kFitZoom = 90;
using namespace geometry_support;

// Halves the free space, rounding down: 256 with 171 placed gives 42. A picture as large as the
// square gives 0 instead of wrapping below zero.
unsigned Pad(unsigned n, unsigned placed) { return n > placed ? (n - placed) / 2 : 0; }

}  // namespace

// Needs an output size above 0, which it divides by. For 1000 by 600 at 200, the filling scale is
// 600 / 200 = 3 and the fitting scale 1000 / 200 = 5. Below the filling zoom the scale climbs
// linearly from the smallest one: from 0.5, halfway gives 0.5 + 2.5 * 0.5 = 1.75.
double SquareScale(const GeometryInput& in, const Geometry& geom, int zoom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    const double n = geom.m_nOutputSize;
    const double shortSide = std::min(w, h);
    const double longSide = std::max(w, h);
    if (zoom < kFillZoom) {
        const double smallest = ViewScale(w, h) / n * kSmallestCropInView;
        const double filling = shortSide / n;
        const int k = std::max(1, 100 * zoom / kFillZoom);
        return smallest + (filling - smallest) * k * 0.01;
    }
    // Equal sides fill and fit at the same scale, so there is no stretch between the two to cross.
    // Each position simply adds 0.1 source pixel per output pixel.
    if (w == h) return w / n + (zoom - kFillZoom) * 0.1;
    if (zoom < kFitZoom)
        return shortSide / n + (zoom - kFillZoom) * 0.1 * (longSide - shortSide) / n;
    return longSide / n + (zoom - kFitZoom) * 0.1;
}

Geometry ComputeSquareGeometry(const GeometryInput& in, Geometry geom, int zoom, bool recentre) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    const unsigned n = geom.m_nOutputSize;
    if (w == 0 || h == 0 || n == 0) return geom;
    SourceRect& crop = geom.m_rcCrop;
    if (recentre || zoom >= kFillZoom) {
        crop.left = 0;
        crop.top = 0;
    }
    const double a = SquareScale(in, geom, zoom);
    // With 1000 by 600, a scale of 5 and n = 200, the picture is placed at 200 by 120 with a
    // vertical padding of 40. The cap at n applies when the window is smaller than the picture.
    geom.m_nOutWidth = std::min(TruncToUnsigned(w / a), n);
    geom.m_nOutHeight = std::min(TruncToUnsigned(h / a), n);
    geom.m_nPadX = Pad(n, geom.m_nOutWidth);
    geom.m_nPadY = Pad(n, geom.m_nOutHeight);

    const double side = a * n;
    if (in.tracking && zoom < kFillZoom) {
        // A window growing past the right or bottom edge while zooming out is pushed back.
        const int g = TruncToInt(side);
        // The sum is taken in 64 bits because g can be as large as INT_MAX. In a source 1000 wide,
        // left 800 and g 350 move left to 649, from which the code below again reaches column 999.
        if (crop.left != 0 && static_cast<long long>(crop.left) + g > w) {
            crop.right = LastColumn(in);
            crop.left = std::max(static_cast<int>(w) - g - 1, 0);
        }
        if (crop.top != 0 && static_cast<long long>(crop.top) + g > h) {
            crop.bottom = LastRow(in);
            crop.top = std::max(static_cast<int>(h) - g - 1, 0);
        }
    }
    crop.right = std::min(TruncToInt(crop.left + side), LastColumn(in));
    crop.bottom = std::min(TruncToInt(crop.top + side), LastRow(in));
    // Only above the filling zoom can the picture leave part of the square to the matte.
    if (!in.batch && in.standalone) geom.m_bMatteEnabled = zoom > kFillZoom;
    return geom;
}

Geometry MarkSquareActualPixels(const GeometryInput& in, Geometry geom) {
    const unsigned d = std::min(in.width, in.height);
    const unsigned n = geom.m_nOutputSize;
    if (d == 0 || n == 0) return geom;
    if (d == n) {
        geom.m_nZoomMark = kFillZoom;
    } else if (d < n) {
        geom.m_nZoomMark = 0;
    } else {
        // m: the zoom position's scale at which A reaches 1, the window as large as the output.
        const double m = kSmallestCropInView * ViewScale(in.width, in.height) / n;
        // Inverts SquareScale's branch below the filling zoom, so the two must change together.
        // With d = 600, n = 200 and m = 0.5 it gives 0.5 / 2.5, a fifth of the filling zoom, where
        // the scale is 0.5 + 2.5 * 0.2 = 1.
        const double mark = kFillZoom * (1.0 - m) / (std::max(static_cast<double>(d) / n, 1.0) - m);
        geom.m_nZoomMark = std::clamp(TruncToInt(mark), 0, 100);
    }
    return geom;
}

Geometry FitSquareOriginalView(const GeometryInput& in, Geometry geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    geom.m_dViewScale = ViewScale(w, h);
    const Size view = ViewSize(w, h, geom.m_dViewScale);
    geom.m_nViewWidth = view.width;
    geom.m_nViewHeight = view.height;
    SourceRect& crop = geom.m_rcCrop;
    const int width = crop.right - crop.left;
    const int height = crop.bottom - crop.top;
    // Right is the last column included, so a crop over the whole width measures w - 1; that is
    // the difference of 1 tested below.
    if ((w > kViewExtent || h > kViewExtent) && width != height) {
        // The shorter side widens to the longer, unless it already spans the whole picture.
        if (width < height && static_cast<long long>(w) - width != 1)
            crop.left = crop.right - height;
        else if (height < width && static_cast<long long>(h) - height != 1)
            crop.top = crop.bottom - width;
    }
    // Taken after the widening, which can push left or top below 0. PlaceCropFrame rebuilds the
    // corners from these spans and holds them inside the picture.
    geom.m_nCropSpanX = crop.right - crop.left;
    geom.m_nCropSpanY = crop.bottom - crop.top;
    return PlaceCropFrame(in, geom, geom.m_ptCropCentre);
}

Geometry ApplySquareOutputSizeRule(const GeometryInput& in, Geometry geom) {
    geom.m_nDisplayRatio = DisplayRatio(geom.m_nOutputSize);
    if (!in.standalone) return geom;
    const unsigned b = std::min({in.width, in.height, kSquareMaximumSide});
    unsigned n = 256;
    // Sides run downward and later matches replace earlier ones, leaving the largest listed size
    // that fits, or 16. For b = 100 the size goes 256, 128, 64 and stops there.
    for (const unsigned side : {128u, 64u, 32u, 16u})
        if (b < side * 2) n = side;
    geom.m_nOutputSize = n;
    const int steps = std::max(AsInt(b / kSquareSizeStep), 1);
    geom.m_sizeSlider = {1, steps, b > 128 ? 4 : 2, AsInt(n / kSquareSizeStep)};
    return geom;
}

Point SquareDefaultCentre(const GeometryInput& in) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (w == 0 || h == 0) return {kDefaultCentre, kDefaultCentre};
    if (w < h) return {TruncToInt(kDefaultCentre * static_cast<double>(w) / h), kDefaultCentre};
    return {kDefaultCentre, TruncToInt(kDefaultCentre * static_cast<double>(h) / w)};
}

Geometry MakeSquareInBatch(const GeometryInput& in, Geometry geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    const unsigned n = geom.m_nOutputSize;
    if (w == 0 || h == 0 || n == 0) return geom;
    const bool square = w == h;
    // A square picture at least as large as the output needs no padding, so it fills the square
    // whatever zoom was set.
    if (square && n <= w) geom.m_nZoom = kFillZoom;
    const int zoom = geom.m_nZoom;
    geom = ComputeSquareGeometry(in, geom, zoom, true);

    unsigned side = 0;
    if (zoom == kFillZoom) {
        side = std::min(w, h);
    } else if (zoom == kFitZoom) {
        side = std::max(w, h);
        if (square && n > w) {
            // A small square picture is padded, not enlarged.
            geom.m_nOutWidth = geom.m_nOutHeight = w;
            geom.m_nPadX = geom.m_nPadY = Pad(n, w);
        }
    } else {
        // Any other zoom: the geometry's window, centred instead of at the top-left corner.
        side = std::max(TruncToUnsigned(SquareScale(in, geom, zoom) * n), 1u);
    }
    SourceRect& crop = geom.m_rcCrop;
    // For 1000 by 600, the filling side of 600 gives left 200 and right 800. The fitting side of
    // 1000 gives a top of -200, raised to 0, and the crop covers the picture.
    crop.left = std::max((AsInt(w) - AsInt(side)) / 2, 0);
    crop.top = std::max((AsInt(h) - AsInt(side)) / 2, 0);
    crop.right = static_cast<int>(
        std::min<long long>(crop.left + static_cast<long long>(side), LastColumn(in)));
    crop.bottom =
        static_cast<int>(std::min<long long>(crop.top + static_cast<long long>(side), LastRow(in)));
    return geom;
}

RenderResult PadToSquare(ImageSession& s) {
    RenderResult rendered = RenderOutput(s, false);
    if (!rendered.pixels) return rendered;
    const unsigned n = s.geometry.m_nOutputSize;
    PixelBuffer square = AllocateRgb(n, n);
    if (!square) return {{}, Error::OutOfMemory()};
    std::memset(square.data(), 0, square.size);
    s.view.m_strStatus = "Padding Image";
    ImgFill(square.data(), n, n, 0, s.adjustments.m_crColor);
    // The offsets come from the rendered picture's own sides rather than m_nPadX and m_nPadY, so
    // the paste stays centred whatever size the rendering returned.
    const PixelBuffer& picture = rendered.pixels;
    // Integer halves: an odd difference leaves the extra matte on the right or at the bottom.
    ImgPaste(square.data(), n, n, picture.data(), picture.width, picture.height,
             AsInt(Pad(n, picture.width)), AsInt(Pad(n, picture.height)), 1.0);
    return {std::move(square), {}};
}

}  // namespace core
