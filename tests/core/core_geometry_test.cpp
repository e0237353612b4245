// View scale and sizes, output size and target rules, zoom marks, crop extents and the frame.
#include "core/geometry/geometry.h"
#include "core/session/progress.h"
#include "core/session/session_actions.h"
#include "core/session/view_texts.h"
#include "support/geometry_on_session.h"

#include <gtest/gtest.h>

#include <ostream>

namespace core {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in namespace
// core beside the types and outside the unnamed namespace below. The round brackets go with
// inclusive edges: the full crop of a 1024 x 768 source is (0, 0, 1023, 767).
void PrintTo(const SourceRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// The closing round bracket marks right and bottom as exclusive, so a failure message shows at
// once which kind of rectangle it is about.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using geometry_on_session::ApplyOutputSizeRule;
using geometry_on_session::ComputeGeometry;
using geometry_on_session::DefaultCropCentre;
using geometry_on_session::FitOriginalView;
using geometry_on_session::FitTargetToOutputSize;
using geometry_on_session::MarkActualPixels;
using geometry_on_session::PlaceCropFrame;
using geometry_on_session::SetSourceShape;
using geometry_on_session::SizeSliderMaximum;

// A session with a source of w x h (no pixels: the arithmetic needs none) and output size n,
// installed as a load does.
ImageSession SessionWithSource(unsigned w, unsigned h, unsigned n = 256) {
    ImageSession s;
    s.source.m_nSrcWidth = w;
    s.source.m_nSrcHeight = h;
    s.geometry.m_nOutWidth = w;
    s.geometry.m_nOutHeight = h;
    s.geometry.m_nOutputSize = n;
    // Comes last because it works from the sizes set above. It leaves the view size, target size
    // and aspect in the session, and the tests below read these without any further call.
    SetSourceShape(s);
    return s;
}

struct ViewCase {
    unsigned w, h;
    unsigned viewW, viewH;
};

class ViewSizes : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewSizes, LongSideIs299AboveThe300Limit) {
    const ViewCase& c = GetParam();
    const ImageSession s = SessionWithSource(c.w, c.h);
    EXPECT_EQ(s.geometry.m_nViewWidth, c.viewW) << c.w << " x " << c.h;
    EXPECT_EQ(s.geometry.m_nViewHeight, c.viewH) << c.w << " x " << c.h;
}

// Sources up to 300 keep their size. Above that both sides are divided by the view scale and
// truncated: 600 / 2.00000005 is just under 300 and gives 299, and 450 gives 224. Both 300 and 301
// are listed because the step lies between them.
INSTANTIATE_TEST_SUITE_P(Sources, ViewSizes,
                         testing::Values(ViewCase{299, 200, 299, 200}, ViewCase{300, 200, 300, 200},
                                         ViewCase{301, 200, 299, 199}, ViewCase{600, 450, 299, 224},
                                         ViewCase{600, 400, 299, 199},
                                         ViewCase{1000, 500, 299, 149},
                                         ViewCase{1024, 768, 299, 224},
                                         ViewCase{768, 1024, 224, 299}, ViewCase{40, 30, 40, 30}));

TEST(ViewScale, UsesTheSinglePrecisionConstant) {
    // The constant is 1/300 rounded to single precision and then widened, slightly more than the
    // true value. That excess makes the long side of a reduced view 299 instead of 300, so a plain
    // 1.0 / 300.0 here would change the view sizes above.
    EXPECT_EQ(kViewScaleStep, 0.0033333334140479565);
    EXPECT_EQ(ViewScale(299, 200), 1.0);
    // 300 times the constant is already a little over 1, while 299 is held at 1.0. ViewSizes still
    // expects a 300 wide source to stay unreduced.
    EXPECT_GT(ViewScale(300, 200), 1.0);
    EXPECT_NEAR(ViewScale(300, 200), 1.000000024, 1e-9);
    EXPECT_NEAR(ViewScale(600, 400), 2.00000005, 1e-8);
    EXPECT_NEAR(ViewScale(1024, 768), 3.4133, 1e-4);
}

TEST(DisplayRatio, IsOutputSizeOver256RoundedUp) {
    EXPECT_EQ(DisplayRatio(256), 1u);
    EXPECT_EQ(DisplayRatio(257), 2u);
    EXPECT_EQ(DisplayRatio(512), 2u);
    EXPECT_EQ(DisplayRatio(513), 3u);
    EXPECT_EQ(DisplayRatio(600), 3u);
    EXPECT_EQ(DisplayRatio(1), 1u);
    EXPECT_EQ(DisplayRatio(0), 1u);  // never a division by zero
}

TEST(TargetSize, FollowsTheSourceShape) {
    EXPECT_EQ(SessionWithSource(1024, 768).geometry.m_nTargetWidth, 256u);
    EXPECT_EQ(SessionWithSource(1024, 768).geometry.m_nTargetHeight, 192u);
    EXPECT_EQ(SessionWithSource(768, 1024).geometry.m_nTargetWidth, 192u);
    EXPECT_EQ(SessionWithSource(768, 1024).geometry.m_nTargetHeight, 256u);
    // 256 x 2000 / 3000 is 170.67, so the short side is truncated, not rounded.
    EXPECT_EQ(SessionWithSource(3000, 2000).geometry.m_nTargetHeight, 170u);
    EXPECT_EQ(SessionWithSource(500, 500).geometry.m_nTargetWidth, 256u);
    EXPECT_EQ(SessionWithSource(500, 500).geometry.m_nTargetHeight, 256u);
}

TEST(TargetSize, SizeSliderSetsTheShortSideFromTheAspect) {
    ImageSession s = SessionWithSource(1024, 768);
    s.geometry.m_nOutWidth = 400;
    s.geometry.m_nOutHeight = 300;
    s.geometry.m_nOutputSize = 333;
    // The output sides only choose which target side receives N. The other side comes from the
    // aspect of the 1024 x 768 source stored by SetSourceShape.
    FitTargetToOutputSize(s);
    EXPECT_EQ(s.geometry.m_nTargetWidth, 333u);
    EXPECT_EQ(s.geometry.m_nTargetHeight, 249u);  // trunc(0.75 x 333)
    // Only the output shape changes here. The stored aspect is still 1024 / 768, so the height
    // gets N and the target is wider than high although the output is portrait.
    s.geometry.m_nOutWidth = 300;
    s.geometry.m_nOutHeight = 400;
    FitTargetToOutputSize(s);
    EXPECT_EQ(s.geometry.m_nTargetWidth, 444u);  // trunc(1.333.. x 333)
    EXPECT_EQ(s.geometry.m_nTargetHeight, 333u);
    // A square output takes the portrait branch: the width comes from the aspect.
    s.geometry.m_nOutWidth = 300;
    s.geometry.m_nOutHeight = 300;
    // An aspect that disagrees with the square output shows which side is derived: trunc(0.5 x
    // 333) is 166 and lands in the width. The landscape branch would have put 333 there.
    s.geometry.m_dAspectWH = 0.5;
    FitTargetToOutputSize(s);
    EXPECT_EQ(s.geometry.m_nTargetWidth, 166u);
    EXPECT_EQ(s.geometry.m_nTargetHeight, 333u);
}

struct SizeRuleCase {
    unsigned w, h;
    bool standalone;
    unsigned n;
    unsigned targetW, targetH;
};

class OutputSizeRule : public testing::TestWithParam<SizeRuleCase> {};

TEST_P(OutputSizeRule, SetsNAndTheTarget) {
    const SizeRuleCase& c = GetParam();
    ImageSession s = SessionWithSource(c.w, c.h);
    // Must be set before the rule runs, since the rule reads it: the same 200 x 150 source gives N
    // 100 standalone and 256 otherwise.
    s.mode.m_bStandalone = c.standalone;
    ApplyOutputSizeRule(s);
    EXPECT_EQ(s.geometry.m_nOutputSize, c.n);
    EXPECT_EQ(s.geometry.m_nTargetWidth, c.targetW);
    EXPECT_EQ(s.geometry.m_nTargetHeight, c.targetH);
    // The slider limit is the long side of the source, independent of the mode and of the N just
    // chosen.
    EXPECT_EQ(SizeSliderMaximum(s), std::max(c.w, c.h));
}

// Standalone, N is half the long side: 1000 gives 500. The 40 x 30 source would give 20 but gets
// 32, and its target height follows as 32 x 30 / 40 = 24.
INSTANTIATE_TEST_SUITE_P(Sources, OutputSizeRule,
                         testing::Values(SizeRuleCase{1000, 500, true, 500, 500, 250},
                                         SizeRuleCase{40, 30, true, 32, 32, 24},
                                         SizeRuleCase{1024, 768, true, 512, 512, 384},
                                         SizeRuleCase{200, 150, true, 100, 100, 75},
                                         SizeRuleCase{200, 150, false, 256, 256, 192},
                                         SizeRuleCase{300, 400, true, 200, 150, 200}));

// The parameterised cases register as Sources/OutputSizeRule, so this plain test can share the
// suite name. A filter on OutputSizeRule.* runs this one without them.
TEST(OutputSizeRule, DisplayRatioComesFromTheSizeBeforeTheRule) {
    ImageSession s = SessionWithSource(2000, 1000, 600);
    ApplyOutputSizeRule(s);
    // 600 / 256 rounds up to 3, whereas 1000 / 256 would round up to 4, so the two orders of
    // calculation can be told apart.
    EXPECT_EQ(s.geometry.m_nDisplayRatio, 3u);  // from 600, not from the new 1000
    EXPECT_EQ(s.geometry.m_nOutputSize, 1000u);
}

struct MarkCase {
    unsigned w, h, n;
    int mark;
};

class ZoomMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(ZoomMarks, MarkWhereOneOutputPixelIsOneSourcePixel) {
    const MarkCase& c = GetParam();
    ImageSession s = SessionWithSource(c.w, c.h, c.n);
    EXPECT_EQ(MarkActualPixels(s), c.mark) << c.w << " x " << c.h << " N " << c.n;
    EXPECT_EQ(s.geometry.m_nZoomMark, c.mark);
}

// The marks fit a crop covering 10% of the source plus 0.9% for each zoom step. For 1024 at N 512
// the share is 0.5, and (0.5 - 0.1) / 0.009 is 44.4, giving 44. For 3000 at N 256 the share is
// under 10% and the mark is -1; a source smaller than N stops at 100.
INSTANTIATE_TEST_SUITE_P(Sources, ZoomMarks,
                         testing::Values(MarkCase{1024, 768, 512, 44}, MarkCase{1024, 768, 256, 16},
                                         MarkCase{640, 480, 256, 33}, MarkCase{2048, 1536, 256, 2},
                                         MarkCase{3000, 2000, 256, -1},
                                         MarkCase{200, 150, 256, 100}));

TEST(ZoomMarks, StandaloneLoadOf1024x768Gives44) {
    ImageSession s = SessionWithSource(1024, 768);
    ApplyOutputSizeRule(s);
    EXPECT_EQ(s.geometry.m_nOutputSize, 512u);
    EXPECT_EQ(MarkActualPixels(s), 44);
}

TEST(ZoomMarks, MarkUsesTheDoublePrecisionScale) {
    ImageSession s = SessionWithSource(1024, 768);
    MarkActualPixels(s);
    // Exact equality is intended. MarkActualPixels also stores the view scale, here from a double
    // 1/300, and the value built from kViewScaleStep would differ and fail.
    EXPECT_EQ(s.geometry.m_dViewScale, 1024 * (1.0 / 300.0));
}

struct CropCase {
    int zoom;
    SourceRect crop;
};

class CropExtents : public testing::TestWithParam<CropCase> {};

TEST_P(CropExtents, Of1024x768AtN256) {
    ImageSession s = SessionWithSource(1024, 768);
    ComputeGeometry(s, GetParam().zoom);
    EXPECT_EQ(s.geometry.m_rcCrop, GetParam().crop) << "zoom " << GetParam().zoom;
    EXPECT_EQ(s.geometry.m_nOutWidth, 256u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 192u);
}

// The span is 10% of the source plus 0.9% per zoom step: zoom 50 gives 0.55 x 1024 = 563.2 and
// 0.55 x 768 = 422.4, both truncated. Zoom 100 reaches 1024 and is cut to the last pixel, 1023.
// Zoom 0 gives the same crop as zoom 1.
INSTANTIATE_TEST_SUITE_P(Zooms, CropExtents,
                         testing::Values(CropCase{100, {0, 0, 1023, 767}},
                                         CropCase{50, {0, 0, 563, 422}},
                                         CropCase{1, {0, 0, 111, 83}},
                                         CropCase{0, {0, 0, 111, 83}}));

TEST(ComputeGeometry, ZoomTrackingPushesAGrowingCropBackInside) {
    ImageSession s = SessionWithSource(1024, 768);
    // The old top left corner is the starting point. From 900 a span of 563.2 would pass the right
    // edge at 1023, so the crop has to move or shrink.
    s.geometry.m_rcCrop = {900, 700, 1000, 760};
    s.view.m_bZoomTracking = true;
    ComputeGeometry(s, 50);
    EXPECT_EQ(s.geometry.m_rcCrop,
              (SourceRect{459, 344, 1023, 767}));  // trunc(1023 - 563.2), trunc(767 - 422.4)
    // The first call overwrote the crop, so it is set again to give both modes the same start.
    // Without tracking the corner stays at (900, 700) and the span is lost instead.
    s.geometry.m_rcCrop = {900, 700, 1000, 760};
    s.view.m_bZoomTracking = false;
    ComputeGeometry(s, 50);
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{900, 700, 1023, 767}));  // cut off at the edges
}

TEST(ComputeGeometry, OutputNeverExceedsTheSource) {
    // N 256 gives a target of 256 x 192, larger than the source, so the output is held at 200 x
    // 150 rather than enlarged.
    ImageSession s = SessionWithSource(200, 150, 256);
    ComputeGeometry(s, 100);
    EXPECT_EQ(s.geometry.m_nOutWidth, 200u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 150u);
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{0, 0, 199, 149}));
}

TEST(PlaceCropFrame, ClampsTheCentreToTheImage) {
    ImageSession s = SessionWithSource(1024, 768);
    // ComputeGeometry has to run first: the spans of 563 and 422 checked below are the extents of
    // the crop it makes at zoom 50.
    ComputeGeometry(s, 50);
    s.view.m_szViewArea = {299, 224};
    s.geometry.m_ptCropCentre = {1000, 1000};
    FitOriginalView(s);
    EXPECT_EQ(s.geometry.m_nCropSpanX, 563);
    EXPECT_EQ(s.geometry.m_nCropSpanY, 422);
    // The crop is moved inside the image and not shortened: 1016 - 453 is 563 and 763 - 341 is
    // 422. The frame in view pixels ends exactly at the view area, 299 x 224.
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{453, 341, 1016, 763}));
    EXPECT_EQ(s.geometry.m_rcCropFrame, (PixelRect{133, 100, 299, 224}));
    EXPECT_EQ(s.geometry.m_ptCropCentre, (Point{1000, 1000}));  // not written back

    PlaceCropFrame(s, {0, 0});
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{0, 0, 563, 422}));
    // The frame keeps its 166 x 124 size and may start one pixel outside the view, while the
    // source crop itself stops at 0.
    EXPECT_EQ(s.geometry.m_rcCropFrame, (PixelRect{-1, -1, 165, 123}));
}

TEST(ResetAfterLoad, CentresOnTheRestoredCropAndKeepsAValidZoom) {
    ImageSession s = SessionWithSource(1024, 768);
    s.geometry.m_rcRestore = {0, 0, 1023, 767};
    s.geometry.m_nZoom = 140;
    s.adjustments.m_nRotation = 0;
    s.adjustments.m_bSharpen = true;
    s.view.m_szViewArea = {299, 224};
    ResetAfterLoad(s);
    // The middle of the restored crop, 511.5 and 383.5, divided by the view scale of about 3.413
    // gives 149.85 and 112.35, truncated. The default centre of the same source is 150, so 149
    // shows that the restored crop was used.
    EXPECT_EQ(s.geometry.m_ptCropCentre, (Point{149, 112}));
    EXPECT_EQ(s.geometry.m_nZoom, 100);
    EXPECT_EQ(s.geometry.m_nOutputSize, 512u);
    // -1 means no rotation. 0 is a real one, as the control size test below shows.
    EXPECT_EQ(s.adjustments.m_nRotation, -1);
    EXPECT_FALSE(s.adjustments.m_bSharpen);
    EXPECT_EQ(s.geometry.m_nZoomMark, 44);
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{0, 0, 1023, 767}));
}

TEST(ResetAfterLoad, DefaultCentreAndSmallPictures) {
    EXPECT_EQ(DefaultCropCentre(SessionWithSource(1024, 768)), (Point{150, 112}));
    EXPECT_EQ(DefaultCropCentre(SessionWithSource(768, 1024)), (Point{112, 150}));
    ImageSession small = SessionWithSource(100, 80);
    small.view.m_szViewArea = {100, 80};
    ResetAfterLoad(small);
    EXPECT_EQ(small.geometry.m_ptCropCentre, (Point{50, 40}));
}

TEST(ViewControls, SizesFollowTheViewAndTheRotatedOutput) {
    ImageSession s = SessionWithSource(1024, 768);
    // The view is 299 x 224 and the control adds 4 to each side. The output control does the same
    // after dividing by the display ratio: 600 / 3 + 4 = 204.
    EXPECT_EQ(OriginalViewControlSize(s), (Size{303, 228}));
    s.geometry.m_nOutWidth = 600;
    s.geometry.m_nOutHeight = 600;
    s.geometry.m_nDisplayRatio = 3;
    EXPECT_EQ(OutputViewControlSize(s), (Size{204, 204}));
    s.geometry.m_nOutWidth = 1024;
    s.geometry.m_nOutHeight = 1024;
    s.geometry.m_nDisplayRatio = 4;
    EXPECT_EQ(OutputViewControlSize(s), (Size{260, 260}));
    s.geometry.m_nOutWidth = 256;
    s.geometry.m_nOutHeight = 192;
    // With a rotation set, the control takes its size from the render sides, so 192 x 256 gives
    // 196 x 260 although the output is still 256 x 192.
    s.geometry.m_nRenderWidth = 192;
    s.geometry.m_nRenderHeight = 256;
    s.adjustments.m_nRotation = 0;
    s.geometry.m_nDisplayRatio = 1;
    EXPECT_EQ(OutputViewControlSize(s), (Size{196, 260}));
}

TEST(SizeTexts, NameTheRatioAndPutTheHeightFirstAfterAQuarterTurn) {
    ImageSession s = SessionWithSource(1024, 768);
    s.geometry.m_nOutWidth = 256;
    s.geometry.m_nOutHeight = 192;
    EXPECT_EQ(OriginalInfoText(s), "Original Image: 1024 x 768");
    EXPECT_EQ(OutputInfoText(s), "Output Image: 256 x 192");
    s.geometry.m_nDisplayRatio = 2;
    EXPECT_EQ(OutputInfoText(s), "Output Image: 256 x 192 - Displayed at 1:2");
    s.geometry.m_nDisplayRatio = 1;
    // The render sides are not set in this test: the text swaps the output sides itself.
    s.adjustments.m_nRotation = 2;
    EXPECT_EQ(OutputInfoText(s), "Output Image: 192 x 256");
}

TEST(Progress, ThresholdAndPercent) {
    ImageSession s;
    s.geometry.m_nTargetWidth = 120;
    s.geometry.m_nTargetHeight = 90;
    EXPECT_EQ(ProgressHideThreshold(s), 90);
    s.geometry.m_nTargetWidth = 640;
    s.geometry.m_nTargetHeight = 480;
    EXPECT_EQ(ProgressHideThreshold(s), 98);
    // A square output goes by N, whatever the target left by a load.
    s.program = &kTessaly;
    // Each target is chosen to point the other way from N, so a threshold taken from the target
    // would fail. The pair 99 and 100 pins the step from 90 to 98.
    const struct {
        unsigned n, target;
        int threshold;
    } square[] = {{96, 640, 90}, {99, 640, 90}, {100, 90, 98}, {256, 90, 98}};
    for (const auto& c : square) {
        s.geometry.m_nOutputSize = c.n;
        s.geometry.m_nTargetWidth = s.geometry.m_nTargetHeight = c.target;
        EXPECT_EQ(ProgressHideThreshold(s), c.threshold) << "N " << c.n;
    }
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(3, 3), 100);
    // A total of zero yields 0 percent instead of a division by zero.
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}

}  // namespace
}  // namespace core
