// Tables of the geometry rules of both layouts, called as pure functions. Every expected number
// is worked out from the rules' formulas (the arithmetic is in the row's comment where it is not
// obvious). Rows marked DIFFERS assert what the code does where the rule's formula gives another
// number; the comment says both.
#include "core/geometry/geometry.h"
#include "core/geometry/geometry_steps.h"
#include "core/geometry/square_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace core {

void PrintTo(const SourceRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const SliderState& s, std::ostream* os) {
    *os << "{" << s.minimum << ".." << s.maximum << " page " << s.pageSize << " at " << s.position
        << "}";
}
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }

namespace {

// A failing row prints as its name rather than as bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

GeometryInput Input(unsigned w, unsigned h, bool standalone = true, bool batch = false,
                    bool tracking = false) {
    GeometryInput in;
    in.width = w;
    in.height = h;
    in.standalone = standalone;
    in.batch = batch;
    in.tracking = tracking;
    return in;
}

// The fitted geometry as a load leaves it: proportions of the source (or, with tw and th, of an
// output chosen in the Options dialog), the target from N in integer arithmetic and the view
// scale S = long x the single-precision 1/300 (1 below 300).
Geometry Fitted(unsigned w, unsigned h, unsigned n, unsigned tw = 0, unsigned th = 0) {
    Geometry g;
    g.m_nOutputSize = n;
    if (tw != 0) {
        g.m_dAspectWH = static_cast<double>(tw) / th;
        g.m_dAspectHW = static_cast<double>(th) / tw;
        g.m_nTargetWidth = tw;
        g.m_nTargetHeight = th;
    } else {
        g.m_dAspectWH = static_cast<double>(w) / h;
        g.m_dAspectHW = static_cast<double>(h) / w;
        g.m_nTargetWidth = h < w ? n : n * w / h;
        g.m_nTargetHeight = h < w ? h * n / w : n;
    }
    const unsigned longSide = std::max(w, h);
    g.m_dViewScale = longSide < 300 ? 1.0 : longSide * kViewScaleStep;
    return g;
}

// ---------------------------------------------------------------------------------------------
// ComputeGeometry: 1024 x 768 at N = 256 has tw x th = 256 x 192, long-side fit (a_wh 1.3333 >
// r = 1.3323), e = 1024 / 256 = 4, S = 3.41333342, g = S x 30 / 256 = 0.40000001.

struct ComputeCase {
    std::string name;
    unsigned w, h, n;
    unsigned tw, th;  // 0: the source's proportions
    int zoom;
    bool tracking;
    SourceRect start;
    Size out;
    SourceRect crop;
};

class ComputeGeometryRule : public testing::TestWithParam<ComputeCase> {};

TEST_P(ComputeGeometryRule, OutputSizeAndCropExtent) {
    const ComputeCase& c = GetParam();
    Geometry g = Fitted(c.w, c.h, c.n, c.tw, c.th);
    g.m_rcCrop = c.start;
    const Geometry r = ComputeGeometry(Input(c.w, c.h, true, false, c.tracking), g, c.zoom);
    EXPECT_EQ((Size{r.m_nOutWidth, r.m_nOutHeight}), c.out);
    EXPECT_EQ(r.m_rcCrop, c.crop);
    // The output is never larger than the source.
    EXPECT_LE(r.m_nOutWidth, c.w);
    EXPECT_LE(r.m_nOutHeight, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeGeometryRule,
    // clang-format off
    testing::Values(
        // z = 100 moves left and top to 0; f = e = 4: cw = 1024, ch = 768, capped at W-1, H-1.
        ComputeCase{"Landscape_z100", 1024, 768, 256, 0, 0, 100, false, {5, 5, 0, 0}, {256, 192},
            {0, 0, 1023, 767}},
        // f = 3.6 x 0.01 + 0.4 = 0.436: cw = 111.6, ch = 83.7.
        ComputeCase{"Landscape_z1", 1024, 768, 256, 0, 0, 1, false, {}, {256, 192},
            {0, 0, 111, 83}},
        // z' = 1 for z <= 1: the same crop as z = 1.
        ComputeCase{"Landscape_z0", 1024, 768, 256, 0, 0, 0, false, {}, {256, 192},
            {0, 0, 111, 83}},
        // f = 3.6 x 0.5 + 0.4 = 2.2: cw = 563.2, ch = 422.4.
        ComputeCase{"Landscape_z50", 1024, 768, 256, 0, 0, 50, false, {}, {256, 192},
            {0, 0, 563, 422}},
        // Portrait in its own proportions: a_wh 0.75 is not < r = 0.749, so no long-side fit;
        // e = short x a_hw / th = 768 x 4/3 / 256 = 4: cw = 768, ch = 1024.
        ComputeCase{"Portrait_OwnShape_ShortSideRule", 768, 1024, 256, 0, 0, 100, false, {},
            {192, 256}, {0, 0, 767, 1023}},
        // Portrait, output 128 x 256: a_wh 0.5 < 0.749, long-side fit, e = 1024 / 256 = 4:
        // cw = 512, ch = 1024.
        ComputeCase{"Portrait_LongSideFit", 768, 1024, 256, 128, 256, 100, false, {}, {128, 256},
            {0, 0, 512, 1023}},
        // Landscape, output 192 x 256: no long-side fit, H < W: e = 768 x 0.75 / 192 = 3:
        // cw = 576, ch = 768.
        ComputeCase{"Landscape_TallOutput", 1024, 768, 256, 192, 256, 100, false, {}, {192, 256},
            {0, 0, 576, 767}},
        // Portrait, output 256 x 192: no long-side fit, e = 768 x 0.75 / 192 = 3: cw = 768,
        // ch = 576.
        ComputeCase{"Portrait_WideOutput", 768, 1024, 256, 256, 192, 100, false, {}, {256, 192},
            {0, 0, 767, 576}},
        // Square source never has long-side fit; tw = th: e = 500 x 1 / 250 = 2.
        ComputeCase{"Square_SquareOutput", 500, 500, 250, 0, 0, 100, false, {}, {250, 250},
            {0, 0, 499, 499}},
        // Square source, tw < th: e = short x a_wh / tw = 500 x 0.5 / 125 = 2: cw = 250.
        ComputeCase{"Square_TallOutput", 500, 500, 250, 125, 250, 100, false, {}, {125, 250},
            {0, 0, 250, 499}},
        // Square source, tw > th: e = short x a_hw / th = 500 x 0.5 / 125 = 2: ch = 250.
        ComputeCase{"Square_WideOutput", 500, 500, 250, 250, 125, 100, false, {}, {250, 125},
            {0, 0, 499, 250}},
        // Target 256 x 192 on a 200 x 150 source: the output stays 200 x 150 (enlargement);
        // e = 200 / 256: cw = 200, ch = 150.
        ComputeCase{"SmallSource_OutputCapped", 200, 150, 256, 0, 0, 100, false, {}, {200, 150},
            {0, 0, 199, 149}},
        // Tracking, 700 + 563.2 > 1024: right = 1023, left = trunc(1023 - 563.2) = 459;
        // 600 + 422.4 > 768: bottom = 767, top = trunc(767 - 422.4) = 344.
        ComputeCase{"Tracking_PushedBackAtRightAndBottom", 1024, 768, 256, 0, 0, 50, true,
            {700, 600, 0, 0}, {256, 192}, {459, 344, 1023, 767}},
        ComputeCase{"Tracking_PushedBackAtRightOnly", 1024, 768, 256, 0, 0, 50, true,
            {700, 100, 0, 0}, {256, 192}, {459, 100, 1023, 522}},
        // Tracking, inside: right = trunc(100 + 563.2), bottom = trunc(100 + 422.4).
        ComputeCase{"Tracking_Inside", 1024, 768, 256, 0, 0, 50, true, {100, 100, 0, 0}, {256, 192},
            {100, 100, 663, 522}},
        // Not tracking: cut off at the edge, left and top stay.
        ComputeCase{"NotTracking_CutOffAtEdges", 1024, 768, 256, 0, 0, 50, false, {700, 600, 0, 0},
            {256, 192}, {700, 600, 1023, 767}}),
    // clang-format on
    [](const testing::TestParamInfo<ComputeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// MarkActualPixels: S = long / 300 in double precision, g = S x 30 / N,
// mark = trunc((1 - g) x 100 / (max(e, 1) - g)).

struct MarkCase {
    std::string name;
    unsigned w, h, n;
    int mark;
};

class MarkActualPixelsRule : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkActualPixelsRule, ZoomWhereOneOutputPixelIsOneSourcePixel) {
    const MarkCase& c = GetParam();
    const Geometry r = NextGeometry(OutputLayout::Fitted, Input(c.w, c.h), Fitted(c.w, c.h, c.n),
                                    GeometryStep::Mark);
    EXPECT_EQ(r.m_nZoomMark, c.mark);
    const unsigned longSide = std::max(c.w, c.h);
    EXPECT_EQ(r.m_dViewScale, longSide < 300 ? 1.0 : longSide * 0.0033333333333333335);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkActualPixelsRule,
    // clang-format off
    testing::Values(
        // e = 2, g = 0.2: 80 / 1.8 = 44.4.
        MarkCase{"Src1024x768_N512", 1024, 768, 512, 44},
        // e = 4, g = 0.4: 60 / 3.6 = 16.7.
        MarkCase{"Src1024x768_N256", 1024, 768, 256, 16},
        // Crop mode with a 640 x 480 output: e = 1.6, g = 0.16: 84 / 1.44 = 58.3.
        MarkCase{"Src1024x768_N640", 1024, 768, 640, 58},
        // e = 2.5, g = 0.25: 75 / 2.25 = 33.3.
        MarkCase{"Src640x480_N256", 640, 480, 256, 33},
        // e = 8, g = 0.8: 20 / 7.2 = 2.8.
        MarkCase{"Src2048x1536_N256", 2048, 1536, 256, 2},
        // S = 1, e = 0.78 < 1 counts as 1: (1 - g) / (1 - g) = 100, the whole slider enlarges.
        MarkCase{"Src200x150_N256", 200, 150, 256, 100},
        // th = 170, e = 11.71875, g = 1.171875: -17.19 / 10.55 = -1.6, kept negative.
        MarkCase{"Src3000x2000_N256", 3000, 2000, 256, -1},
        // max(e, 1) - g = 0 (the formula divides by zero): e = 1, g = 30 / 30 = 1; the code
        // marks the whole slider when g <= 1.
        MarkCase{"ZeroSpan_SmallestScaleOne", 30, 20, 30, 100},
        // e = g = 30 / 20 = 1.5: no zoom enlarges, mark -1 (the code's choice).
        MarkCase{"ZeroSpan_SmallestScaleAboveOne", 30, 20, 20, -1}),
    // clang-format on
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// ApplyOutputSizeRule: n from the N before the rule; standalone N = long div 2, at least 32;
// hosted N kept; th = H x N div W (landscape) or tw = N x W div H; slider 32..long, page 16.

struct SizeRuleCase {
    std::string name;
    unsigned w, h;
    bool standalone;
    unsigned startN;
    unsigned n, tw, th;
    SliderState slider;
    unsigned ratio;
};

class ApplyOutputSizeRuleTable : public testing::TestWithParam<SizeRuleCase> {};

TEST_P(ApplyOutputSizeRuleTable, OutputSizeTargetAndSlider) {
    const SizeRuleCase& c = GetParam();
    Geometry g;
    g.m_nOutputSize = c.startN;
    const Geometry r = NextGeometry(OutputLayout::Fitted, Input(c.w, c.h, c.standalone), g,
                                    GeometryStep::SizeRule);
    EXPECT_EQ(r.m_nOutputSize, c.n);
    EXPECT_EQ((Size{r.m_nTargetWidth, r.m_nTargetHeight}), (Size{c.tw, c.th}));
    EXPECT_EQ(r.m_sizeSlider, c.slider);
    EXPECT_EQ(r.m_nDisplayRatio, c.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOutputSizeRuleTable,
    // clang-format off
    testing::Values(
        // N = 1024 div 2; th = 768 x 512 div 1024.
        SizeRuleCase{"Standalone_1024x768", 1024, 768, true, 256, 512, 512, 384,
            {32, 1024, 16, 512}, 1},
        // n comes from the N in force before the rule: 600 gives 3.
        SizeRuleCase{"Standalone_RatioFromPreviousN", 1024, 768, true, 600, 512, 512, 384,
            {32, 1024, 16, 512}, 3},
        // tw = 512 x 768 div 1024.
        SizeRuleCase{"Standalone_Portrait", 768, 1024, true, 256, 512, 384, 512,
            {32, 1024, 16, 512}, 1},
        SizeRuleCase{"Standalone_Square", 500, 500, true, 256, 250, 250, 250, {32, 500, 16, 250},
            1},
        // N = 100, th = 150 x 100 div 200 = 75; slider 32..200.
        SizeRuleCase{"Standalone_200x150", 200, 150, true, 256, 100, 100, 75, {32, 200, 16, 100},
            1},
        // 40 div 2 = 20 is raised to 32; th = 30 x 32 div 40 = 24.
        SizeRuleCase{"Standalone_AtLeast32", 40, 30, true, 256, 32, 32, 24, {32, 40, 16, 32}, 1},
        // Hosted: N stays; th = 768 x 300 div 1024 = 225.
        SizeRuleCase{"Hosted_NKept", 1024, 768, false, 300, 300, 300, 225, {32, 1024, 16, 300}, 2},
        // th = 2000 x 256 div 3000 = 170.
        SizeRuleCase{"Hosted_3000x2000", 3000, 2000, false, 256, 256, 256, 170, {32, 3000, 16, 256},
            1},
        // DIFFERS: th = 1 x 256 div 10000 = 0 by the formula; the code raises a zero side to 1
        // so that the output is never empty.
        SizeRuleCase{"Hosted_ThinSource_ZeroSideRaised", 10000, 1, false, 256, 256, 256, 1,
            {32, 10000, 16, 256}, 1}),
    // clang-format on
    [](const testing::TestParamInfo<SizeRuleCase>& info) { return info.param.name; });

TEST(FittedSizeSlider, NFromPositionAndShortSideFromTheAspect) {
    Geometry g = Fitted(1024, 768, 256);
    g.m_nOutWidth = 256;
    g.m_nOutHeight = 192;
    const Geometry r = WithOutputSizeFromSlider(OutputLayout::Fitted, g, 300);
    EXPECT_EQ(r.m_nOutputSize, 300u);
    // Landscape output: th = trunc(0.75 x 300).
    EXPECT_EQ((Size{r.m_nTargetWidth, r.m_nTargetHeight}), (Size{300, 225}));
}

// ---------------------------------------------------------------------------------------------
// FitOriginalView and PlaceCropFrame. For 1024 x 768, S = 3.41333342 and the view is
// trunc(299.99999) x trunc(224.99999) = 299 x 224. A 563 x 422 crop has hw = trunc(563 / S / 2)
// + 1 = 83 and hh = trunc(422 / S / 2) + 1 = 62.

struct ViewCase {
    std::string name;
    unsigned w, h;
    SourceRect crop;
    Point centre;
    Size viewArea;
    Size view;
    SourceRect placed;
    PixelRect frame;
};

class FitOriginalViewRule : public testing::TestWithParam<ViewCase> {};

TEST_P(FitOriginalViewRule, ViewSizeFrameAndCropPosition) {
    const ViewCase& c = GetParam();
    GeometryInput in = Input(c.w, c.h);
    in.viewArea = c.viewArea;
    Geometry g = Fitted(c.w, c.h, 256);
    g.m_dViewScale = 1.0;  // replaced by the view's own scale
    g.m_rcCrop = c.crop;
    g.m_ptCropCentre = c.centre;
    const Geometry r = FitOriginalView(in, g);
    EXPECT_EQ((Size{r.m_nViewWidth, r.m_nViewHeight}), c.view);
    EXPECT_EQ(r.m_nCropSpanX, c.crop.right - c.crop.left);
    EXPECT_EQ(r.m_nCropSpanY, c.crop.bottom - c.crop.top);
    EXPECT_EQ(r.m_rcCrop, c.placed);
    EXPECT_EQ(r.m_rcCropFrame, c.frame);
    // The clamped centre is not written back.
    EXPECT_EQ(r.m_ptCropCentre, c.centre);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitOriginalViewRule,
    // clang-format off
    testing::Values(
        // Whole crop: hw = trunc(149.85) + 1 = 150, hh = trunc(112.35) + 1 = 113; x = 299 - 150,
        // y = 224 - 113; left = trunc(-1 x S) and top = trunc(-2 x S) raised to 0.
        ViewCase{"WholeCrop_1024x768", 1024, 768, {0, 0, 1023, 767}, {150, 150}, {299, 298},
            {299, 224}, {0, 0, 1023, 767}, {-1, -2, 299, 224}},
        // Inside: left = trunc(67 x S) = 228, top = trunc(50 x S) = 170.
        ViewCase{"Inside", 1024, 768, {0, 0, 563, 422}, {150, 112}, {299, 298}, {299, 224},
            {228, 170, 791, 592}, {67, 50, 233, 174}},
        // x - hw < 0: x = hw - 1 = 82; y = hh - 1 = 61.
        ViewCase{"ClampedAtLeftAndTop", 1024, 768, {0, 0, 563, 422}, {10, 10}, {299, 298},
            {299, 224}, {0, 0, 563, 422}, {-1, -1, 165, 123}},
        // x = 299 - 83 = 216, y = 224 - 62 = 162: left = trunc(133 x S) = 453, top =
        // trunc(100 x S) = 341.
        ViewCase{"ClampedAtRightAndBottom", 1024, 768, {0, 0, 563, 422}, {290, 220}, {299, 298},
            {299, 224}, {453, 341, 1016, 763}, {133, 100, 299, 224}},
        // The view area (200 x 150) ends before the image: x = 200 - 83 = 117, y = 150 - 62 =
        // 88; left = trunc(34 x S) = 116, top = trunc(26 x S) = 88.
        ViewCase{"ClampedAtViewArea", 1024, 768, {0, 0, 563, 422}, {150, 112}, {200, 150},
            {299, 224}, {116, 88, 679, 510}, {34, 26, 200, 150}},
        // S = 2.00000005: view 299 x 199; hw = 150, hh = trunc(99.75) + 1 = 100.
        ViewCase{"Src600x400", 600, 400, {0, 0, 599, 399}, {150, 150}, {299, 298}, {299, 199},
            {0, 0, 599, 399}, {-1, -1, 299, 199}},
        // S = 1, view 200 x 150; hw = 50, hh = 38: x = 200 - 50 = 150, y = 38 - 1 = 37.
        ViewCase{"SmallSource_ScaleOne", 200, 150, {0, 0, 99, 74}, {190, 5}, {299, 298}, {200, 150},
            {100, 0, 199, 74}, {100, -1, 200, 75}}),
    // clang-format on
    [](const testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The fitted batch step: N capped for a small source, ComputeGeometry(z), the crop of the whole
// source at zoom 100.

struct BatchCase {
    std::string name;
    unsigned w, h, n;
    int zoom;
    unsigned batchN;
    Size out;
    SourceRect crop;
};

class FittedBatchStep : public testing::TestWithParam<BatchCase> {};

TEST_P(FittedBatchStep, OutputSizeAndCrop) {
    const BatchCase& c = GetParam();
    Geometry g = Fitted(c.w, c.h, c.n);
    g.m_nZoom = c.zoom;
    const Geometry r =
        NextGeometry(OutputLayout::Fitted, Input(c.w, c.h, false, true), g, GeometryStep::Batch);
    EXPECT_EQ(r.m_nOutputSize, c.batchN);
    EXPECT_EQ((Size{r.m_nOutWidth, r.m_nOutHeight}), c.out);
    EXPECT_EQ(r.m_rcCrop, c.crop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedBatchStep,
    // clang-format off
    testing::Values(
        BatchCase{"Large_NKept", 1024, 768, 256, 100, 256, {256, 192}, {0, 0, 1024, 768}},
        // N > W and H < N: N = max(W, H).
        BatchCase{"SmallLandscape_NCapped", 200, 150, 256, 100, 200, {200, 150}, {0, 0, 200, 150}},
        // tw = 700 x 200 div 600 = 233: output capped at 200 x 600.
        BatchCase{"SmallPortrait_NCapped", 200, 600, 700, 100, 600, {200, 600}, {0, 0, 200, 600}},
        // N > W but H >= N: N stays.
        BatchCase{"NarrowButTall_NKept", 300, 1000, 512, 100, 512, {153, 512}, {0, 0, 300, 1000}},
        BatchCase{"WideButShort_NKept", 1000, 300, 512, 100, 512, {512, 153}, {0, 0, 1000, 300}},
        // DIFFERS: below zoom 100 the rule gives c = 0, the single centre pixel
        // (512, 384, 512, 384); the code centres the extent of that zoom (563 x 422 at z 50):
        // left = (1023 - 563) div 2, top = (767 - 422) div 2.
        BatchCase{"Zoom50_CentredExtent", 1024, 768, 256, 50, 256, {256, 192},
            {230, 172, 793, 594}}),
    // clang-format on
    [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

// =============================================================================================
// The square layout. 400 x 300 at N = 256: mn / N = 1.171875, mx / N = 1.5625, s = 1.33333337,
// e = s / N x 30 = 0.15625.

struct SquareCase {
    std::string name;
    unsigned w, h, n;
    int zoom;
    bool recentre, tracking;
    SourceRect start;
    double scale;  // A
    Size placed;
    unsigned padX, padY;
    SourceRect crop;
};

class SquareGeometryRule : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareGeometryRule, ScalePlacedSizePadsAndWindow) {
    const SquareCase& c = GetParam();
    const GeometryInput in = Input(c.w, c.h, true, false, c.tracking);
    Geometry g;
    g.m_nOutputSize = c.n;
    g.m_rcCrop = c.start;
    EXPECT_NEAR(SquareScale(in, g, c.zoom), c.scale, 1e-6);
    const Geometry r = ComputeSquareGeometry(in, g, c.zoom, c.recentre);
    EXPECT_EQ((Size{r.m_nOutWidth, r.m_nOutHeight}), c.placed);
    EXPECT_EQ(r.m_nPadX, c.padX);
    EXPECT_EQ(r.m_nPadY, c.padY);
    EXPECT_EQ(r.m_rcCrop, c.crop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareGeometryRule,
    // clang-format off
    testing::Values(
        // c = 80: A = 300 / 256; w / A = 341 capped at 256, h / A = 256; window 300, left and
        // top reset to 0.
        SquareCase{"Src400x300_c80_ShortSideFills", 400, 300, 256, 80, false, false, {40, 30, 0, 0},
            1.171875, {256, 256}, 0, 0, {0, 0, 300, 299}},
        // A = 1.171875 + 5 x 0.1 x 100 / 256 = 1.3671875: h / A = 219.4, pad (256 - 219) div 2.
        SquareCase{"Src400x300_c85_Between", 400, 300, 256, 85, false, false, {}, 1.3671875,
            {256, 219}, 0, 18, {0, 0, 350, 299}},
        // c = 90: A = 400 / 256: 256 x 192, pad 32; window 400, the whole picture.
        SquareCase{"Src400x300_c90_LongSideFits", 400, 300, 256, 90, false, false, {}, 1.5625,
            {256, 192}, 0, 32, {0, 0, 399, 299}},
        // c = 100: A = 1.5625 + 1 = 2.5625: 156 x 117, pads (256-156) div 2 and (256-117) div 2.
        SquareCase{"Src400x300_c100_Shrinks", 400, 300, 256, 100, false, false, {}, 2.5625,
            {156, 117}, 50, 69, {0, 0, 399, 299}},
        // c = 40: k = 50, A = e + (v - e) x 0.5 = 0.6640625; window 170 from (20, 10).
        SquareCase{"Src400x300_c40_WindowKeepsPlace", 400, 300, 256, 40, false, false,
            {20, 10, 0, 0}, 0.6640625, {256, 256}, 0, 0, {20, 10, 190, 180}},
        SquareCase{"Src400x300_c40_Recentred", 400, 300, 256, 40, true, false, {20, 10, 0, 0},
            0.6640625, {256, 256}, 0, 0, {0, 0, 170, 170}},
        // c = 0 and 1: k = max(1, 0 or 1) = 1: A = 0.15625 + 1.015625 x 0.01 = 0.1664;
        // window trunc(42.6).
        SquareCase{"Src400x300_c0_SmallestWindow", 400, 300, 256, 0, false, false, {}, 0.16640625,
            {256, 256}, 0, 0, {0, 0, 42, 42}},
        SquareCase{"Src400x300_c1_SameAsC0", 400, 300, 256, 1, false, false, {}, 0.16640625,
            {256, 256}, 0, 0, {0, 0, 42, 42}},
        // c = 79: k = 7900 div 80 = 98: A = 0.15625 + 1.015625 x 0.98 = 1.1515625; window 294.8.
        SquareCase{"Src400x300_c79", 400, 300, 256, 79, false, false, {}, 1.1515625, {256, 256}, 0,
            0, {0, 0, 294, 294}},
        // Tracking below 80: g = 170; 300 + 170 > 400: left = 400 - 170 - 1 = 229; 200 + 170
        // > 300: top = 300 - 170 - 1 = 129.
        SquareCase{"Tracking_PushedBack", 400, 300, 256, 40, false, true, {300, 200, 0, 0},
            0.6640625, {256, 256}, 0, 0, {229, 129, 399, 299}},
        // A window at left 0 is not pushed along that axis.
        SquareCase{"Tracking_LeftZeroStays", 400, 300, 256, 40, false, true, {0, 200, 0, 0},
            0.6640625, {256, 256}, 0, 0, {0, 129, 170, 299}},
        SquareCase{"NotTracking_CutOff", 400, 300, 256, 40, false, false, {300, 200, 0, 0},
            0.6640625, {256, 256}, 0, 0, {300, 200, 399, 299}},
        // From 80 up left and top are 0 whatever tracking does.
        SquareCase{"Tracking_c85_Reset", 400, 300, 256, 85, false, true, {300, 200, 0, 0},
            1.3671875, {256, 219}, 0, 18, {0, 0, 350, 299}},
        // Portrait 300 x 400 at 85: the same A, the padding on the sides.
        SquareCase{"Src300x400_c85", 300, 400, 256, 85, false, false, {}, 1.3671875, {219, 256}, 18,
            0, {0, 0, 299, 350}},
        // Square source: A = 300 / 256 + (c - 80) x 0.1.
        SquareCase{"Square300_c80", 300, 300, 256, 80, false, false, {}, 1.171875, {256, 256}, 0, 0,
            {0, 0, 299, 299}},
        // A = 1.671875: 300 / A = 179.4, pad (256 - 179) div 2 = 38.
        SquareCase{"Square300_c85", 300, 300, 256, 85, false, false, {}, 1.671875, {179, 179}, 38,
            38, {0, 0, 299, 299}},
        // Below 80 a square follows the same rule: k = 93, s = 1.00000002, e = 0.1171875,
        // A = e + (1.171875 - e) x 0.93 = 1.09805; window 281.1.
        SquareCase{"Square300_c75", 300, 300, 256, 75, false, false, {}, 1.0980469, {256, 256}, 0,
            0, {0, 0, 281, 281}}),
    // clang-format on
    [](const testing::TestParamInfo<SquareCase>& info) { return info.param.name; });

struct MatteCase {
    std::string name;
    bool standalone, batch;
    int zoom;
    bool before, after;
};

class SquareMatteSwitch : public testing::TestWithParam<MatteCase> {};

TEST_P(SquareMatteSwitch, EnabledAbove80OnlyStandaloneOutsideBatch) {
    const MatteCase& c = GetParam();
    Geometry g;
    g.m_bMatteEnabled = c.before;
    const Geometry r =
        ComputeSquareGeometry(Input(400, 300, c.standalone, c.batch), g, c.zoom, false);
    EXPECT_EQ(r.m_bMatteEnabled, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareMatteSwitch,
    // clang-format off
    testing::Values(
        MatteCase{"Standalone_80_Disabled", true, false, 80, true, false},
        MatteCase{"Standalone_81_Enabled", true, false, 81, false, true},
        MatteCase{"Standalone_40_Disabled", true, false, 40, true, false},
        MatteCase{"Batch_100_Unchanged", true, true, 100, false, false},
        MatteCase{"Batch_80_Unchanged", true, true, 80, true, true},
        MatteCase{"Hosted_100_Unchanged", false, false, 100, false, false},
        MatteCase{"Hosted_80_Unchanged", false, false, 80, true, true}),
    // clang-format on
    [](const testing::TestParamInfo<MatteCase>& info) { return info.param.name; });

// MarkActualPixels of the square layout: d = min(w, h); 80 when d = N, 0 when d < N, otherwise
// trunc(80 x (1 - m) / (max(d / N, 1) - m)) with m = 30 x s / N.
struct SquareMarkCase {
    std::string name;
    unsigned w, h, n;
    int mark;
};

class SquareMarkRule : public testing::TestWithParam<SquareMarkCase> {};

TEST_P(SquareMarkRule, ZoomUpToWhichTheOutputIsNotReduced) {
    const SquareMarkCase& c = GetParam();
    Geometry g;
    g.m_nOutputSize = c.n;
    g.m_nZoomMark = 55;
    const Geometry r = NextGeometry(OutputLayout::Square, Input(c.w, c.h), g, GeometryStep::Mark);
    EXPECT_EQ(r.m_nZoomMark, c.mark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareMarkRule,
    // clang-format off
    testing::Values(
        // m = 0.4: 80 x 0.6 / (3 - 0.4) = 18.5.
        SquareMarkCase{"Src1024x768_N256", 1024, 768, 256, 18},
        // m = 0.15625: 80 x 0.84375 / (1.171875 - 0.15625) = 66.5.
        SquareMarkCase{"Src400x300_N256", 400, 300, 256, 66},
        SquareMarkCase{"ShortSideEqualsN", 256, 400, 256, 80},
        SquareMarkCase{"ShortSideBelowN", 200, 300, 256, 0},
        // DIFFERS: m = 30 / 16 = 1.875: 80 x -0.875 / (1.25 - 1.875) = 112 by the formula; the
        // code clamps the mark to the slider's 0..100.
        SquareMarkCase{"Src20x20_N16_ClampedTo100", 20, 20, 16, 100},
        // DIFFERS: 80 x -0.875 / (2.5 - 1.875) = -112 by the formula; clamped to 0.
        SquareMarkCase{"Src40x40_N16_ClampedTo0", 40, 40, 16, 0}),
    // clang-format on
    [](const testing::TestParamInfo<SquareMarkCase>& info) { return info.param.name; });

// ApplyOutputSizeRule of the square layout: b = min(w, h, 512); standalone N the largest of
// 16..256 within b (16 below 32), slider 1 .. b div 16, page 4 when b > 128 else 2, at N div 16.
struct SquareSizeCase {
    std::string name;
    unsigned w, h;
    bool standalone;
    unsigned startN;
    unsigned n;
    SliderState slider;
    unsigned ratio;
};

class SquareSizeRule : public testing::TestWithParam<SquareSizeCase> {};

TEST_P(SquareSizeRule, OutputSizeAndSlider) {
    const SquareSizeCase& c = GetParam();
    Geometry g;
    g.m_nOutputSize = c.startN;
    const Geometry r = NextGeometry(OutputLayout::Square, Input(c.w, c.h, c.standalone), g,
                                    GeometryStep::SizeRule);
    EXPECT_EQ(r.m_nOutputSize, c.n);
    EXPECT_EQ(r.m_sizeSlider, c.slider);
    EXPECT_EQ(r.m_nDisplayRatio, c.ratio);
}

constexpr SliderState kUntouchedSlider{32, 256, 16, 256};

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareSizeRule,
    // clang-format off
    testing::Values(
        SquareSizeCase{"Short200", 300, 200, true, 256, 128, {1, 12, 4, 8}, 1},
        // DIFFERS: the slider's end is b div 16 = 0 by the formula; the code keeps it at 1 so
        // that the range is not empty.
        SquareSizeCase{"Short10", 10, 40, true, 256, 16, {1, 1, 2, 1}, 1},
        SquareSizeCase{"Short31", 31, 31, true, 256, 16, {1, 1, 2, 1}, 1},
        SquareSizeCase{"Short32", 32, 40, true, 256, 32, {1, 2, 2, 2}, 1},
        SquareSizeCase{"Short63", 63, 90, true, 256, 32, {1, 3, 2, 2}, 1},
        SquareSizeCase{"Short64", 64, 90, true, 256, 64, {1, 4, 2, 4}, 1},
        SquareSizeCase{"Short127", 200, 127, true, 256, 64, {1, 7, 2, 4}, 1},
        SquareSizeCase{"Short128_Page2", 200, 128, true, 256, 128, {1, 8, 2, 8}, 1},
        SquareSizeCase{"Short129_Page4", 200, 129, true, 256, 128, {1, 8, 4, 8}, 1},
        SquareSizeCase{"Short255", 255, 300, true, 256, 128, {1, 15, 4, 8}, 1},
        SquareSizeCase{"Short256", 256, 300, true, 256, 256, {1, 16, 4, 16}, 1},
        // b capped at 512: slider to 32, N 256; n from the previous N (600 gives 3).
        SquareSizeCase{"Short1000_Capped", 1500, 1000, true, 600, 256, {1, 32, 4, 16}, 3},
        // Hosted: N and the slider stay; n = 512 / 256.
        SquareSizeCase{"Hosted_NKept", 1500, 1000, false, 512, 512, kUntouchedSlider, 2}),
    // clang-format on
    [](const testing::TestParamInfo<SquareSizeCase>& info) { return info.param.name; });

TEST(SquareSizeSlider, NIsPositionTimes16) {
    const Geometry r = WithOutputSizeFromSlider(OutputLayout::Square, {}, 12);
    EXPECT_EQ(r.m_nOutputSize, 192u);
    EXPECT_EQ(r.m_sizeSlider.position, 12);
}

// MakeSquareInBatch: a square source not smaller than N at 80; side a = min at 80, max at 90;
// the crop the centred square of side a clipped to the picture.
struct SquareBatchCase {
    std::string name;
    unsigned w, h, n;
    int zoom;
    int zoomAfter;
    Size placed;
    unsigned padX, padY;
    SourceRect crop;
};

class SquareBatchStep : public testing::TestWithParam<SquareBatchCase> {};

TEST_P(SquareBatchStep, ZoomPlacedSizeAndCentredCrop) {
    const SquareBatchCase& c = GetParam();
    Geometry g;
    g.m_nOutputSize = c.n;
    g.m_nZoom = c.zoom;
    const Geometry r =
        NextGeometry(OutputLayout::Square, Input(c.w, c.h, false, true), g, GeometryStep::Batch);
    EXPECT_EQ(r.m_nZoom, c.zoomAfter);
    EXPECT_EQ((Size{r.m_nOutWidth, r.m_nOutHeight}), c.placed);
    EXPECT_EQ(r.m_nPadX, c.padX);
    EXPECT_EQ(r.m_nPadY, c.padY);
    EXPECT_EQ(r.m_rcCrop, c.crop);
    EXPECT_FALSE(r.m_bMatteEnabled);  // a batch run leaves the switch alone
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareBatchStep,
    // clang-format off
    testing::Values(
        // Square, N <= w: zoom 90 becomes 80, a = 300, reduced to 256 x 256 without matte.
        SquareBatchCase{"Square300_N256_z90_Becomes80", 300, 300, 256, 90, 80, {256, 256}, 0, 0,
            {0, 0, 299, 299}},
        SquareBatchCase{"Square300_N256_z100_Becomes80", 300, 300, 256, 100, 80, {256, 256}, 0, 0,
            {0, 0, 299, 299}},
        // Small square at 90: placed 100 x 100, matte (256 - 100) div 2 = 78.
        SquareBatchCase{"Square100_N256_z90_Padded", 100, 100, 256, 90, 90, {100, 100}, 78, 78,
            {0, 0, 99, 99}},
        // Small square at 80: A = 100 / 256 fills the square (enlarged); a = 100.
        SquareBatchCase{"Square100_N256_z80_Filled", 100, 100, 256, 80, 80, {256, 256}, 0, 0,
            {0, 0, 99, 99}},
        // a = 300: left = (400 - 300) div 2 = 50, right = 350.
        SquareBatchCase{"Src400x300_z80", 400, 300, 256, 80, 80, {256, 256}, 0, 0,
            {50, 0, 350, 299}},
        SquareBatchCase{"Src300x400_z80", 300, 400, 256, 80, 80, {256, 256}, 0, 0,
            {0, 50, 299, 350}},
        // a = 400: the whole picture, 256 x 192 with 32 rows of matte.
        SquareBatchCase{"Src400x300_z90", 400, 300, 256, 90, 90, {256, 192}, 0, 32,
            {0, 0, 399, 299}},
        // Other zooms (the code's choice): the window of that zoom, side trunc(A x N), centred:
        // 170 at 40 gives left (400 - 170) div 2 = 115, top (300 - 170) div 2 = 65.
        SquareBatchCase{"Src400x300_z40_CentredWindow", 400, 300, 256, 40, 40, {256, 256}, 0, 0,
            {115, 65, 285, 235}},
        // 656 at 100 is larger than the picture: the whole picture.
        SquareBatchCase{"Src400x300_z100_WholePicture", 400, 300, 256, 100, 100, {156, 117}, 50, 69,
            {0, 0, 399, 299}}),
    // clang-format on
    [](const testing::TestParamInfo<SquareBatchCase>& info) { return info.param.name; });

}  // namespace
}  // namespace core
