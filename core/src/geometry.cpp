#include "core/geometry.h"

#include "core/adjustments.h"
#include "src/geometry_support.h"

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

unsigned LongSide(const ImageSession& s) {
    return std::max(s.source.m_nSrcWidth, s.source.m_nSrcHeight);
}
unsigned ShortSide(const ImageSession& s) {
    return std::min(s.source.m_nSrcWidth, s.source.m_nSrcHeight);
}

// The crop's extent is limited by the source's longer side.
bool HasLongSideFit(const ImageSession& s) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    const double r = static_cast<double>(w) / h - kAspectTolerance;
    return (h < w && s.geometry.m_dAspectWH > r) || (h > w && s.geometry.m_dAspectWH < r);
}

// The full-size scale e in source pixels per output pixel.
double FullSizeScale(const ImageSession& s) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (HasLongSideFit(s)) return static_cast<double>(LongSide(s)) / s.geometry.m_nOutputSize;
    const double shortSide = ShortSide(s);
    if (h < w || (h == w && s.geometry.m_nTargetWidth < s.geometry.m_nTargetHeight))
        return shortSide * s.geometry.m_dAspectWH / s.geometry.m_nTargetWidth;
    return shortSide * s.geometry.m_dAspectHW / s.geometry.m_nTargetHeight;
}

// The smallest scale g, at which the crop's longer side is 30 view pixels.
double SmallestScale(const ImageSession& s, double viewScale) {
    return viewScale * kSmallestCropInView / s.geometry.m_nOutputSize;
}

// A target side of 0 (a very long, thin picture) would leave nothing to write.
unsigned AtLeastOne(unsigned side) { return side == 0 ? 1u : side; }

}  // namespace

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

void SetSourceShape(ImageSession& s) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (w == 0 || h == 0) return;
    s.geometry.m_dAspectWH = static_cast<double>(w) / h;
    s.geometry.m_dAspectHW = static_cast<double>(h) / w;
    const unsigned n = s.geometry.m_nOutputSize;
    s.geometry.m_nTargetWidth = n;
    s.geometry.m_nTargetHeight = n;
    if (h < w)
        s.geometry.m_nTargetHeight = AtLeastOne(TruncToUnsigned(s.geometry.m_dAspectHW * n));
    else
        s.geometry.m_nTargetWidth = AtLeastOne(TruncToUnsigned(s.geometry.m_dAspectWH * n));
    s.geometry.m_dViewScale = ViewScale(w, h);
    const Size view = ViewSize(w, h, s.geometry.m_dViewScale);
    s.geometry.m_nViewWidth = view.width;
    s.geometry.m_nViewHeight = view.height;
}

void FitTargetToOutputSize(ImageSession& s) {
    const unsigned n = s.geometry.m_nOutputSize;
    s.geometry.m_nTargetWidth = n;
    s.geometry.m_nTargetHeight = n;
    if (s.geometry.m_nOutWidth > s.geometry.m_nOutHeight)
        s.geometry.m_nTargetHeight = AtLeastOne(TruncToUnsigned(s.geometry.m_dAspectHW * n));
    else
        s.geometry.m_nTargetWidth = AtLeastOne(TruncToUnsigned(s.geometry.m_dAspectWH * n));
}

void ComputeGeometry(ImageSession& s, int zoom) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (w == 0 || h == 0 || s.geometry.m_nOutputSize == 0) return;
    SourceRect& crop = s.geometry.m_rcCrop;
    if (zoom == 100) {
        crop.left = 0;
        crop.top = 0;
    }
    const double e = FullSizeScale(s);
    const double g = SmallestScale(s, s.geometry.m_dViewScale);
    const int z = zoom <= 1 ? 1 : zoom;
    const double f = (e - g) * z * 0.01 + g;

    s.geometry.m_nOutWidth = std::min(s.geometry.m_nTargetWidth, w);
    s.geometry.m_nOutHeight = std::min(s.geometry.m_nTargetHeight, h);

    const double cw = s.geometry.m_nTargetWidth * f;
    const double ch = s.geometry.m_nTargetHeight * f;
    if (s.view.m_bZoomTracking) {
        // A crop growing past the right or bottom edge is pushed back inside.
        if (crop.left + cw > w) {
            crop.right = LastColumn(s);
            crop.left = TruncToInt(LastColumn(s) - cw);
        } else {
            crop.right = std::min(TruncToInt(crop.left + cw), LastColumn(s));
        }
        if (crop.top + ch > h) {
            crop.bottom = LastRow(s);
            crop.top = TruncToInt(LastRow(s) - ch);
        } else {
            crop.bottom = std::min(TruncToInt(crop.top + ch), LastRow(s));
        }
    } else {
        crop.right = std::min(TruncToInt(cw + crop.left), LastColumn(s));
        crop.bottom = std::min(TruncToInt(ch + crop.top), LastRow(s));
    }
}

void FitOriginalView(ImageSession& s) {
    s.geometry.m_dViewScale = ViewScale(s.source.m_nSrcWidth, s.source.m_nSrcHeight);
    const Size view =
        ViewSize(s.source.m_nSrcWidth, s.source.m_nSrcHeight, s.geometry.m_dViewScale);
    s.geometry.m_nViewWidth = view.width;
    s.geometry.m_nViewHeight = view.height;
    s.geometry.m_nCropSpanX = s.geometry.m_rcCrop.right - s.geometry.m_rcCrop.left;
    s.geometry.m_nCropSpanY = s.geometry.m_rcCrop.bottom - s.geometry.m_rcCrop.top;
    PlaceCropFrame(s, s.geometry.m_ptCropCentre);
}

void PlaceCropFrame(ImageSession& s, Point centre) {
    if (s.source.m_nSrcWidth == 0 || s.source.m_nSrcHeight == 0) return;
    const double scale = s.geometry.m_dViewScale;
    const int hw = TruncToInt(s.geometry.m_nCropSpanX / scale * 0.5) + 1;
    const int hh = TruncToInt(s.geometry.m_nCropSpanY / scale * 0.5) + 1;
    const int xmax =
        std::min(TruncToInt(s.source.m_nSrcWidth / scale), AsInt(s.view.m_szViewArea.width));
    const int ymax =
        std::min(TruncToInt(s.source.m_nSrcHeight / scale), AsInt(s.view.m_szViewArea.height));

    int x = centre.x;
    int y = centre.y;
    if (x + hw > xmax)
        x = xmax - hw;
    else if (x - hw < 0)
        x = hw - 1;
    if (y + hh > ymax)
        y = ymax - hh;
    else if (y - hh < 0)
        y = hh - 1;

    SourceRect& crop = s.geometry.m_rcCrop;
    crop.left = std::max(TruncToInt((x - hw) * scale), 0);
    crop.top = std::max(TruncToInt((y - hh) * scale), 0);
    crop.right = std::min(crop.left + s.geometry.m_nCropSpanX, LastColumn(s));
    crop.bottom = std::min(crop.top + s.geometry.m_nCropSpanY, LastRow(s));

    s.geometry.m_rcCropFrame = {x - hw, y - hh, x + hw, y + hh};
}

int MarkActualPixels(ImageSession& s) {
    const unsigned longSide = LongSide(s);
    s.geometry.m_dViewScale = longSide < kViewExtent ? 1.0 : longSide * kMarkScaleStep;
    if (s.source.m_nSrcWidth == 0 || s.source.m_nSrcHeight == 0 || s.geometry.m_nOutputSize == 0)
        return s.geometry.m_nZoomMark;
    const double e = FullSizeScale(s);
    const double g = SmallestScale(s, s.geometry.m_dViewScale);
    const double span = std::max(e, 1.0) - g;
    if (span == 0.0) {
        // No finite answer: every zoom enlarges when the smallest scale is at most 1:1, none
        // does otherwise.
        s.geometry.m_nZoomMark = g <= 1.0 ? 100 : -1;
    } else {
        s.geometry.m_nZoomMark = TruncToInt((1.0 - g) * 100.0 / span);
    }
    return s.geometry.m_nZoomMark;
}

void ApplyOutputSizeRule(ImageSession& s) {
    s.geometry.m_nDisplayRatio = DisplayRatio(s.geometry.m_nOutputSize);
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (s.mode.m_bStandalone)
        s.geometry.m_nOutputSize = std::max(std::max(w, h) / 2, kMinimumOutputSize);
    if (w == 0 || h == 0) return;
    const uint64_t n = s.geometry.m_nOutputSize;
    s.geometry.m_nTargetWidth = s.geometry.m_nOutputSize;
    s.geometry.m_nTargetHeight = s.geometry.m_nOutputSize;
    if (h < w)
        s.geometry.m_nTargetHeight = AtLeastOne(static_cast<unsigned>(h * n / w));
    else
        s.geometry.m_nTargetWidth = AtLeastOne(static_cast<unsigned>(n * w / h));
    s.geometry.m_sizeSlider = {AsInt(kMinimumOutputSize), AsInt(SizeSliderMaximum(s)), 16,
                               AsInt(s.geometry.m_nOutputSize)};
}

unsigned SizeSliderMaximum(const ImageSession& s) { return LongSide(s); }

unsigned FitSizeSliderRange(const ImageSession& s) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    if (h < w) return s.geometry.m_nOutWidth <= s.geometry.m_nOutHeight ? h : w;
    if (h > w) return s.geometry.m_nOutWidth < s.geometry.m_nOutHeight ? h : w;
    return w;
}

Point DefaultCropCentre(const ImageSession& s) {
    const double w = s.source.m_nSrcWidth;
    const double h = s.source.m_nSrcHeight;
    if (w == 0 || h == 0) return {kDefaultCentre, kDefaultCentre};
    if (h <= w) return {kDefaultCentre, TruncToInt(h / w * kDefaultCentre)};
    return {TruncToInt(w / h * kDefaultCentre), kDefaultCentre};
}

void ApplyOutputSize(ImageSession& s) {
    s.geometry.m_nDisplayRatio = DisplayRatio(s.geometry.m_nOutputSize);
    if (s.IsQuarterTurned()) {
        s.geometry.m_nRenderWidth = s.geometry.m_nOutHeight;
        s.geometry.m_nRenderHeight = s.geometry.m_nOutWidth;
    }
    ComputeGeometry(s, s.geometry.m_nZoom);
    MarkActualPixels(s);
    FitOriginalView(s);
}

void ResetAfterLoad(ImageSession& s) {
    s.geometry.m_dViewScale = ViewScale(s.source.m_nSrcWidth, s.source.m_nSrcHeight);
    if (s.geometry.m_nZoom < 0 || s.geometry.m_nZoom > 100) s.geometry.m_nZoom = 100;
    ApplyOutputSizeRule(s);
    ResetAdjustments(s);
    s.geometry.m_rcCrop = s.geometry.m_rcRestore;
    if (HasRestoredCrop(s.geometry.m_rcCrop)) {
        s.geometry.m_ptCropCentre =
            RestoredCropCentre(s.geometry.m_rcCrop, s.geometry.m_dViewScale);
    } else {
        s.geometry.m_ptCropCentre = DefaultCropCentre(s);
    }
    if (s.source.m_nSrcWidth < 150 && s.source.m_nSrcHeight < 150)
        s.geometry.m_ptCropCentre = {static_cast<int>(s.source.m_nSrcWidth / 2),
                                     static_cast<int>(s.source.m_nSrcHeight / 2)};
    ComputeGeometry(s, s.geometry.m_nZoom);
    MarkActualPixels(s);
    FitOriginalView(s);
}

bool HasRestoredCrop(const SourceRect& crop) { return crop.right != 0 && crop.bottom != 0; }

Point RestoredCropCentre(const SourceRect& crop, double scale) {
    return {TruncToInt((crop.left + TruncToInt((crop.right - crop.left) * 0.5)) / scale),
            TruncToInt((crop.top + TruncToInt((crop.bottom - crop.top) * 0.5)) / scale)};
}

void ShowWholeImage(ImageSession& s) {
    s.geometry.m_nZoom = 100;
    s.geometry.m_ptCropCentre = {kDefaultCentre, kDefaultCentre};
    ComputeGeometry(s, 100);
    FitOriginalView(s);
}

void ResetForDefaultImage(ImageSession& s) {
    s.geometry.m_nZoom = 100;
    s.adjustments.m_nBlurPos = 10;
    s.geometry.m_ptCropCentre = DefaultCropCentre(s);
    ComputeGeometry(s, 100);
    MarkActualPixels(s);
    FitOriginalView(s);
}

void ResetZoom(ImageSession& s) { ShowWholeImage(s); }

Size OriginalViewArea(const ImageSession& s) {
    const double scale = s.geometry.m_dViewScale;
    return {TruncToUnsigned(s.source.m_nSrcWidth / scale),
            TruncToUnsigned(s.source.m_nSrcHeight / scale)};
}

Size OriginalViewControlSize(const ImageSession& s) {
    const Size area = OriginalViewArea(s);
    return {area.width + 2 * kViewBorder, area.height + 2 * kViewBorder};
}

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
