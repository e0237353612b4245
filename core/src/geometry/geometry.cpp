/*
 * Turns a source picture's size, an output size and a zoom from 0 to 100 into a crop in source
 * pixels, the output's sides and a crop frame on the original view. Geometry goes in by value and
 * comes back changed, so steps chain: a size rule sets the target sides, ComputeGeometry derives
 * the crop, MarkActualPixels finds the zoom of 1:1, and FitOriginalView places the crop around its
 * stored centre. Order matters because later steps read fields the earlier ones wrote. The
 * functions at the end size the view controls from a session's stored geometry.
 */
#include "core/geometry/geometry.h"

#include "src/geometry/geometry_support.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace core {
namespace {

using namespace geometry_support;

// Tolerance subtracted from the source's proportions when comparing them with the target's.
constexpr double kAspectTolerance = 0.001;
// The output view's largest side.
constexpr unsigned kOutputViewExtent = 256;
// Border of a view control on each side.
constexpr unsigned kViewBorder = 2;

unsigned LongSide(const GeometryInput& in) { return std::max(in.width, in.height); }
unsigned ShortSide(const GeometryInput& in) { return std::min(in.width, in.height); }

// The crop's extent is limited by the source's longer side.
bool HasLongSideFit(const GeometryInput& in, const Geometry& geom) {
    // r lies slightly below the source's own proportions. A crop of the source's own shape
    // therefore passes when wide (2.0 > 1.999) but not when tall (0.5 < 0.499 is false);
    // FullSizeScale then reaches the same scale through the short side.
    const unsigned w = in.width;
    const unsigned h = in.height;
    const double r = static_cast<double>(w) / h - kAspectTolerance;
    return (h < w && geom.m_dAspectWH > r) || (h > w && geom.m_dAspectWH < r);
}

// The full-size scale e in source pixels per output pixel.
double FullSizeScale(const GeometryInput& in, const Geometry& geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (HasLongSideFit(in, geom)) return static_cast<double>(LongSide(in)) / geom.m_nOutputSize;
    const double shortSide = ShortSide(in);
    if (h < w || (h == w && geom.m_nTargetWidth < geom.m_nTargetHeight))
        return shortSide * geom.m_dAspectWH / geom.m_nTargetWidth;
    return shortSide * geom.m_dAspectHW / geom.m_nTargetHeight;
}

// The smallest scale g, at which the crop's longer side is 30 view pixels.
double SmallestScale(const Geometry& geom, double viewScale) {
    return viewScale * kSmallestCropInView / geom.m_nOutputSize;
}

// A target side of 0 (a very long, thin picture) would leave nothing to write.
unsigned AtLeastOne(unsigned side) { return side == 0 ? 1u : side; }

}  // namespace

// Converting a double that does not fit an int is undefined in C++, so both ends are pinned and
// NaN becomes 0. Other values truncate toward zero: -2.7 gives -2.
int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

unsigned TruncToUnsigned(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    if (value >= static_cast<double>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned>(value);
}

// Rounds outputSize / 256 up, so dividing by the result brings the output within 256 pixels: 256
// gives 1, 257 gives 2, 600 gives 3.
unsigned DisplayRatio(unsigned outputSize) {
    const unsigned ratio = (outputSize >> 8) + ((outputSize & 0xFFu) != 0 ? 1u : 0u);
    return std::max(ratio, 1u);
}

double ViewScale(unsigned width, unsigned height) {
    const unsigned longSide = std::max(width, height);
    if (longSide < kViewExtent) return 1.0;
    return longSide * kViewScaleStep;
}

Size ViewSize(unsigned width, unsigned height, double scale) {
    if (width <= kViewExtent && height <= kViewExtent) return {width, height};
    return {TruncToUnsigned(width / scale), TruncToUnsigned(height / scale)};
}

// The longer side takes the whole output size and the shorter follows, truncated: 1000 by 300 at
// 256 gives 256 by 76. An empty source returns before the divisions.
Geometry SetSourceShape(const GeometryInput& in, Geometry geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (w == 0 || h == 0) return geom;
    geom.m_dAspectWH = static_cast<double>(w) / h;
    geom.m_dAspectHW = static_cast<double>(h) / w;
    const unsigned n = geom.m_nOutputSize;
    geom.m_nTargetWidth = n;
    geom.m_nTargetHeight = n;
    if (h < w)
        geom.m_nTargetHeight = AtLeastOne(TruncToUnsigned(geom.m_dAspectHW * n));
    else
        geom.m_nTargetWidth = AtLeastOne(TruncToUnsigned(geom.m_dAspectWH * n));
    geom.m_dViewScale = ViewScale(w, h);
    const Size view = ViewSize(w, h, geom.m_dViewScale);
    geom.m_nViewWidth = view.width;
    geom.m_nViewHeight = view.height;
    return geom;
}

Geometry FitTargetToOutputSize(Geometry geom) {
    const unsigned n = geom.m_nOutputSize;
    geom.m_nTargetWidth = n;
    geom.m_nTargetHeight = n;
    if (geom.m_nOutWidth > geom.m_nOutHeight)
        geom.m_nTargetHeight = AtLeastOne(TruncToUnsigned(geom.m_dAspectHW * n));
    else
        geom.m_nTargetWidth = AtLeastOne(TruncToUnsigned(geom.m_dAspectWH * n));
    return geom;
}

// The scale f runs linearly from near g at zoom 1 to e at zoom 100, and the crop is the target
// times f. With e = 5, g = 0.5 and a 200 by 100 target, zoom 50 gives f = 4.5 * 0.5 + 0.5 = 2.75,
// a crop of 550 by 275. The view scale, proportions and target sides must already be set.
Geometry ComputeGeometry(const GeometryInput& in, Geometry geom, int zoom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (w == 0 || h == 0 || geom.m_nOutputSize == 0) return geom;
    SourceRect& crop = geom.m_rcCrop;
    if (zoom == 100) {
        crop.left = 0;
        crop.top = 0;
    }
    const double e = FullSizeScale(in, geom);
    const double g = SmallestScale(geom, geom.m_dViewScale);
    const int z = zoom <= 1 ? 1 : zoom;
    const double f = (e - g) * z * 0.01 + g;

    geom.m_nOutWidth = std::min(geom.m_nTargetWidth, w);
    geom.m_nOutHeight = std::min(geom.m_nTargetHeight, h);

    const double cw = geom.m_nTargetWidth * f;
    const double ch = geom.m_nTargetHeight * f;
    if (in.tracking) {
        // A crop growing past the right or bottom edge is pushed back inside.
        if (crop.left + cw > w) {
            // In a source 1000 wide, left 600 and cw 550 would end at 1150. Right becomes 999 and
            // left 999 - 550 = 449, so the crop moves instead of shrinking.
            crop.right = LastColumn(in);
            crop.left = TruncToInt(LastColumn(in) - cw);
        } else {
            crop.right = std::min(TruncToInt(crop.left + cw), LastColumn(in));
        }
        if (crop.top + ch > h) {
            crop.bottom = LastRow(in);
            crop.top = TruncToInt(LastRow(in) - ch);
        } else {
            crop.bottom = std::min(TruncToInt(crop.top + ch), LastRow(in));
        }
    } else {
        crop.right = std::min(TruncToInt(cw + crop.left), LastColumn(in));
        crop.bottom = std::min(TruncToInt(ch + crop.top), LastRow(in));
    }
    return geom;
}

Geometry FitOriginalView(const GeometryInput& in, Geometry geom) {
    geom.m_dViewScale = ViewScale(in.width, in.height);
    const Size view = ViewSize(in.width, in.height, geom.m_dViewScale);
    geom.m_nViewWidth = view.width;
    geom.m_nViewHeight = view.height;
    geom.m_nCropSpanX = geom.m_rcCrop.right - geom.m_rcCrop.left;
    geom.m_nCropSpanY = geom.m_rcCrop.bottom - geom.m_rcCrop.top;
    return PlaceCropFrame(in, geom, geom.m_ptCropCentre);
}

// The centre is in view pixels and is shifted until the frame fits the view. The shifted value is
// not written to m_ptCropCentre, so later steps start again from the wanted centre.
Geometry PlaceCropFrame(const GeometryInput& in, Geometry geom, Point centre) {
    if (in.width == 0 || in.height == 0) return geom;
    const double scale = geom.m_dViewScale;
    const int hw = TruncToInt(geom.m_nCropSpanX / scale * 0.5) + 1;
    const int hh = TruncToInt(geom.m_nCropSpanY / scale * 0.5) + 1;
    const int xmax = std::min(TruncToInt(in.width / scale), AsInt(in.viewArea.width));
    const int ymax = std::min(TruncToInt(in.height / scale), AsInt(in.viewArea.height));

    int x = centre.x;
    int y = centre.y;
    // With a span of 549 and a scale of 2, hw is 137 + 1 = 138. In a view 500 wide, a centre of
    // 450 moves to 362, and one of 100 to 137, which puts the frame's left edge at -1, just
    // outside the picture.
    if (x + hw > xmax)
        x = xmax - hw;
    else if (x - hw < 0)
        x = hw - 1;
    if (y + hh > ymax)
        y = ymax - hh;
    else if (y - hh < 0)
        y = hh - 1;

    SourceRect& crop = geom.m_rcCrop;
    // The far edges add the stored span to the near ones instead of scaling the frame back, so
    // rounding to view pixels shifts the crop without resizing it.
    crop.left = std::max(TruncToInt((x - hw) * scale), 0);
    crop.top = std::max(TruncToInt((y - hh) * scale), 0);
    crop.right = std::min(crop.left + geom.m_nCropSpanX, LastColumn(in));
    crop.bottom = std::min(crop.top + geom.m_nCropSpanY, LastRow(in));

    geom.m_rcCropFrame = {x - hw, y - hh, x + hw, y + hh};
    return geom;
}

// Solves ComputeGeometry's f = 1 for the zoom: (1 - g) * 100 / (e - g), so e = 5 and g = 0.5 give
// 11. It overwrites m_dViewScale with a scale of its own, so FitOriginalView has to follow where
// the view's scale is needed again.
Geometry MarkActualPixels(const GeometryInput& in, Geometry geom) {
    const unsigned longSide = LongSide(in);
    geom.m_dViewScale = longSide < kViewExtent ? 1.0 : longSide * kMarkScaleStep;
    if (in.width == 0 || in.height == 0 || geom.m_nOutputSize == 0) return geom;
    const double e = FullSizeScale(in, geom);
    const double g = SmallestScale(geom, geom.m_dViewScale);
    const double span = std::max(e, 1.0) - g;
    if (span == 0.0) {
        // No finite answer: every zoom enlarges when the smallest scale is at most 1:1, none
        // does otherwise.
        geom.m_nZoomMark = g <= 1.0 ? 100 : -1;
    } else {
        geom.m_nZoomMark = TruncToInt((1.0 - g) * 100.0 / span);
    }
    return geom;
}

Geometry ApplyOutputSizeRule(const GeometryInput& in, Geometry geom) {
    geom.m_nDisplayRatio = DisplayRatio(geom.m_nOutputSize);
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (in.standalone) geom.m_nOutputSize = std::max(std::max(w, h) / 2, kMinimumOutputSize);
    if (w == 0 || h == 0) return geom;
    const uint64_t n = geom.m_nOutputSize;
    geom.m_nTargetWidth = geom.m_nOutputSize;
    geom.m_nTargetHeight = geom.m_nOutputSize;
    if (h < w)
        geom.m_nTargetHeight = AtLeastOne(static_cast<unsigned>(h * n / w));
    else
        geom.m_nTargetWidth = AtLeastOne(static_cast<unsigned>(n * w / h));
    geom.m_sizeSlider = {AsInt(kMinimumOutputSize), AsInt(SizeSliderMaximum(in)), 16,
                         AsInt(geom.m_nOutputSize)};
    return geom;
}

unsigned SizeSliderMaximum(const GeometryInput& in) { return LongSide(in); }

// Gives the longer source side when output and source lie the same way, otherwise the shorter.
// Equal output sides count as differing: 1000 by 500 with a square output gives 500.
unsigned FitSizeSliderRange(const GeometryInput& in, const Geometry& geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    if (h < w) return geom.m_nOutWidth <= geom.m_nOutHeight ? h : w;
    if (h > w) return geom.m_nOutWidth < geom.m_nOutHeight ? h : w;
    return w;
}

Point DefaultCropCentre(const GeometryInput& in) {
    const double w = in.width;
    const double h = in.height;
    if (w == 0 || h == 0) return {kDefaultCentre, kDefaultCentre};
    if (h <= w) return {kDefaultCentre, TruncToInt(h / w * kDefaultCentre)};
    return {TruncToInt(w / h * kDefaultCentre), kDefaultCentre};
}

Geometry ApplyOutputSize(const GeometryInput& in, Geometry geom) {
    geom.m_nDisplayRatio = DisplayRatio(geom.m_nOutputSize);
    if (in.quarterTurned) {
        geom.m_nRenderWidth = geom.m_nOutHeight;
        geom.m_nRenderHeight = geom.m_nOutWidth;
    }
    // The crop comes first because FitOriginalView reads its span, and the view comes last because
    // marking changes m_dViewScale.
    geom = ComputeGeometry(in, geom, geom.m_nZoom);
    geom = MarkActualPixels(in, geom);
    return FitOriginalView(in, geom);
}

// The view scale is set first because the restored centre and ComputeGeometry both use it. The
// centre is taken from the restored crop before ComputeGeometry rewrites its right and bottom.
Geometry ResetAfterLoad(const GeometryInput& in, Geometry geom) {
    geom.m_dViewScale = ViewScale(in.width, in.height);
    if (geom.m_nZoom < 0 || geom.m_nZoom > 100) geom.m_nZoom = 100;
    geom = ApplyOutputSizeRule(in, geom);
    geom.m_rcCrop = geom.m_rcRestore;
    if (HasRestoredCrop(geom.m_rcCrop)) {
        geom.m_ptCropCentre = RestoredCropCentre(geom.m_rcCrop, geom.m_dViewScale);
    } else {
        geom.m_ptCropCentre = DefaultCropCentre(in);
    }
    // The middle of a 300-pixel view would lie outside so small a picture. Coming after the branch
    // above, this replaces a restored centre too.
    if (in.width < 150 && in.height < 150)
        geom.m_ptCropCentre = {static_cast<int>(in.width / 2), static_cast<int>(in.height / 2)};
    geom = ComputeGeometry(in, geom, geom.m_nZoom);
    geom = MarkActualPixels(in, geom);
    return FitOriginalView(in, geom);
}

bool HasRestoredCrop(const SourceRect& crop) { return crop.right != 0 && crop.bottom != 0; }

Point RestoredCropCentre(const SourceRect& crop, double scale) {
    return {TruncToInt((crop.left + TruncToInt((crop.right - crop.left) * 0.5)) / scale),
            TruncToInt((crop.top + TruncToInt((crop.bottom - crop.top) * 0.5)) / scale)};
}

// The fixed centre need not suit the picture's shape, since PlaceCropFrame shifts it until the
// frame fits. The 1:1 mark keeps its earlier value.
Geometry ShowWholeImage(const GeometryInput& in, Geometry geom) {
    geom.m_nZoom = 100;
    geom.m_ptCropCentre = {kDefaultCentre, kDefaultCentre};
    geom = ComputeGeometry(in, geom, 100);
    return FitOriginalView(in, geom);
}

Geometry ResetForDefaultImage(const GeometryInput& in, Geometry geom) {
    geom.m_nZoom = 100;
    geom.m_ptCropCentre = DefaultCropCentre(in);
    geom = ComputeGeometry(in, geom, 100);
    geom = MarkActualPixels(in, geom);
    return FitOriginalView(in, geom);
}

Geometry ResetZoom(const GeometryInput& in, Geometry geom) { return ShowWholeImage(in, geom); }

Geometry BatchGeometry(const GeometryInput& in, Geometry geom) {
    const unsigned w = in.width;
    const unsigned h = in.height;
    // When both sides are shorter than the output size, it drops to the longer one: 500 by 300 at
    // 800 becomes 500.
    if (geom.m_nOutputSize > w && h < geom.m_nOutputSize) geom.m_nOutputSize = std::max(w, h);
    geom = ComputeGeometry(in, geom, geom.m_nZoom);

    SourceRect& crop = geom.m_rcCrop;
    if (geom.m_nZoom == 100) {
        // The whole source: (0, 0, W, H), which the pipeline takes as "no cut-out".
        const unsigned c = std::max(w, h);
        crop.left = c < w ? static_cast<int>((w - c) / 2) : 0;
        crop.top = c < h ? static_cast<int>((h - c) / 2) : 0;
        // Right and bottom are one past the last pixel here, while the other zooms below stop at W
        // - 1 and H - 1. A 1000 by 500 source gives (0, 0, 1000, 500).
        crop.right = static_cast<int>(std::min<unsigned>(crop.left + c, w));
        crop.bottom = static_cast<int>(std::min<unsigned>(crop.top + c, h));
        return geom;
    }
    // Another zoom: the extent that zoom gives, centred in the source (rather than the single
    // centre pixel the whole-image rule would leave).
    const int spanX = crop.right - crop.left;
    const int spanY = crop.bottom - crop.top;
    // With 1000 columns and a span of 549, left is (999 - 549) / 2 = 225 and right 774, leaving
    // equal margins.
    crop.left = std::max((static_cast<int>(w) - 1 - spanX) / 2, 0);
    crop.top = std::max((static_cast<int>(h) - 1 - spanY) / 2, 0);
    crop.right = std::min(crop.left + spanX, static_cast<int>(w) - 1);
    crop.bottom = std::min(crop.top + spanY, static_cast<int>(h) - 1);
    return geom;
}

Size OriginalViewArea(const ImageSession& s) {
    const double scale = s.geometry.m_dViewScale;
    return {TruncToUnsigned(s.source.m_nSrcWidth / scale),
            TruncToUnsigned(s.source.m_nSrcHeight / scale)};
}

Size OriginalViewControlSize(const ImageSession& s) {
    const Size area = OriginalViewArea(s);
    return {area.width + 2 * kViewBorder, area.height + 2 * kViewBorder};
}

// An output of 600 by 300 at display ratio 3 becomes 200 by 100, then 204 by 104 with its borders.
// The ratio is raised to 1 because it divides.
Size OutputViewControlSize(const ImageSession& s) {
    const bool quarterTurn = s.IsQuarterTurned();
    const unsigned w = quarterTurn ? s.geometry.m_nRenderWidth : s.geometry.m_nOutWidth;
    const unsigned h = quarterTurn ? s.geometry.m_nRenderHeight : s.geometry.m_nOutHeight;
    const unsigned n = std::max(s.geometry.m_nDisplayRatio, 1u);
    return {std::min(w / n, kOutputViewExtent) + 2 * kViewBorder,
            std::min(h / n, kOutputViewExtent) + 2 * kViewBorder};
}

Size SquareOutputViewControlSize(const ImageSession& s) {
    const unsigned n = std::max(s.geometry.m_nDisplayRatio, 1u);
    const unsigned side =
        std::min(s.geometry.m_nOutputSize / n, kOutputViewExtent) + 2 * kViewBorder;
    return {side, side};
}

}  // namespace core
