// The session actions a window calls for what the user does: when each renders, what it asks
// the window to repaint, and how zoom, size, frame and rotation change the session. The cases
// assert what every geometry must do, so a program with another geometry policy adds itself to
// the list of policies.
#include "core/session_actions.h"

#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core_test_support.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using namespace testing_support;

class SessionActions : public testing::TestWithParam<const GeometryPolicy*> {
protected:
    // A 1024 x 768 picture opened as the window opens it, in standalone or hosted mode.
    ImageSession Opened(bool standalone = true) {
        ImageSession s;
        s.geometry = GetParam();
        if (!standalone) s.m_strOutputFile = folder_.File("out.jpg");
        s.m_strImageFile = picture_;
        BeginWindowSession(s, {299, 298});
        const ViewUpdate update = OpenImageFile(s, picture_);
        EXPECT_FALSE(update.error);
        return s;
    }

    void SetUp() override {
        picture_ = folder_.File("picture.jpg");
        ASSERT_TRUE(WriteTestJpeg(picture_, 1024, 768));
    }

    static int Extent(const ImageSession& s) { return s.m_rcCrop.right - s.m_rcCrop.left; }

    TempFolder folder_;
    std::string picture_;
};

TEST_P(SessionActions, AnOpenedPictureStartsWholeAndRendered) {
    ImageSession s = Opened();
    EXPECT_EQ(s.m_nZoom, 100);
    EXPECT_TRUE(s.CropCoversWholeSource());
    EXPECT_TRUE(s.m_pOutputView);
    EXPECT_EQ(s.m_szViewArea, OriginalViewArea(s));

    ImageSession hosted = Opened(false);
    EXPECT_FALSE(hosted.m_bStandalone);
    EXPECT_FALSE(hosted.m_pOutputView);  // hosted mode renders at the first change
}

TEST_P(SessionActions, ALoadResetsRotationAndAdjustmentsAndAFailedOneKeepsThePicture) {
    ImageSession s = Opened();
    Rotate(s, Turn::Right);
    AdjustSmoothSharpen(s, 15, ScrollPhase::End);
    const ViewUpdate update = OpenImageFile(s, picture_);
    EXPECT_TRUE(update.eraseOriginal && update.sizeOriginalView && update.originalView &&
                update.title);
    EXPECT_EQ(s.m_nRotation, -1);
    EXPECT_EQ(s.m_nBlurPos, 10);
    EXPECT_FALSE(s.m_bSharpen);

    const ViewUpdate failed = OpenImageFile(s, folder_.File("missing.jpg"));
    EXPECT_EQ(failed.error.texts(),
              (std::vector<std::string>{"Error on file open", "Could not read image file"}));
    EXPECT_FALSE(failed.originalView || failed.outputRenders > 0 || failed.title);
    EXPECT_EQ(s.m_nSrcWidth, 1024u);
}

struct PhaseCase {
    ScrollPhase phase;
    int renders;
    bool cropChanges;
};

TEST_P(SessionActions, ZoomPhases) {
    const PhaseCase cases[] = {
        {ScrollPhase::Tracking, 0, true},  // only the frame follows the thumb
        {ScrollPhase::Step, 0, false},     // a key step waits for its end of scroll
        {ScrollPhase::End, 1, true},       // the crop and one render
    };
    for (const PhaseCase& c : cases) {
        ImageSession s = Opened();
        const int before = Extent(s);
        const ViewUpdate update = ChangeZoom(s, 40, c.phase);
        EXPECT_EQ(s.m_nZoom, 40);
        EXPECT_EQ(update.outputRenders, c.renders) << static_cast<int>(c.phase);
        EXPECT_EQ(Extent(s) < before, c.cropChanges) << static_cast<int>(c.phase);
        EXPECT_EQ(update.originalView, c.phase == ScrollPhase::End);
        EXPECT_FALSE(s.m_bZoomTracking);
    }
}

TEST_P(SessionActions, ZoomButtonsStepOnceAndStopAtTheEnds) {
    ImageSession s = Opened();
    EXPECT_EQ(ZoomOut(s).outputRenders, 1);
    EXPECT_EQ(s.m_nZoom, 100);
    ChangeZoom(s, 1, ScrollPhase::End);
    const int atOne = Extent(s);
    EXPECT_EQ(ZoomIn(s).outputRenders, 1);
    EXPECT_EQ(s.m_nZoom, 0);
    EXPECT_LE(Extent(s), atOne);
    ZoomIn(s);
    EXPECT_EQ(s.m_nZoom, 0);
}

TEST_P(SessionActions, SizeChangesFollowAtOnceAndUpdateFullyAtTheEndInStandaloneOnly) {
    struct Case {
        bool standalone;
        ScrollPhase phase;
        int renders;
        bool resizesOutputView;
    };
    const Case cases[] = {
        {true, ScrollPhase::Tracking, 0, false},
        {true, ScrollPhase::End, 1, true},
        {false, ScrollPhase::End, 0, false},  // hosted: the crop follows, the view waits
    };
    for (const Case& c : cases) {
        ImageSession s = Opened(c.standalone);
        const unsigned ratioBefore = s.m_nDisplayRatio;
        const ViewUpdate update = ChangeOutputSize(s, 300, c.phase);
        EXPECT_EQ(s.m_nOutputSize, 300u);
        EXPECT_EQ(s.m_sizeSlider.position, 300);
        EXPECT_EQ(update.outputRenders, c.renders);
        EXPECT_EQ(update.sizeOutputView, c.resizesOutputView);
        EXPECT_EQ(s.m_nDisplayRatio, c.resizesOutputView ? DisplayRatio(300) : ratioBefore);
        EXPECT_EQ(update.originalView, c.phase == ScrollPhase::End);
    }
}

TEST_P(SessionActions, TheFrameIsDraggedOnlyAfterZoomingInAndRendersAtTheRelease) {
    ImageSession s = Opened();
    const PixelRect whole = s.m_rcCropFrame;
    const Point wholeCentre{(whole.left + whole.right) / 2, (whole.top + whole.bottom) / 2};
    PressFrame(s, wholeCentre);
    EXPECT_FALSE(s.m_bDragging);  // the whole picture cannot move

    ChangeZoom(s, 50, ScrollPhase::End);
    const PixelRect frame = s.m_rcCropFrame;
    const Point centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    PressFrame(s, {frame.right + 5, frame.bottom + 5});
    EXPECT_FALSE(s.m_bDragging);  // outside the frame
    EXPECT_EQ(MoveFrame(s, {0, 0}).outputRenders, 0);
    EXPECT_EQ(s.m_rcCropFrame, frame);

    const SourceRect before = s.m_rcCrop;
    PressFrame(s, centre);
    ASSERT_TRUE(s.m_bDragging);
    EXPECT_EQ(MoveFrame(s, {centre.x - 30, centre.y - 20}).outputRenders, 0);
    EXPECT_LT(s.m_rcCrop.left, before.left);
    EXPECT_LT(s.m_rcCrop.top, before.top);
    EXPECT_EQ(Extent(s), before.right - before.left);
    MoveFrame(s, {-500, -500});  // clamped to the picture
    EXPECT_EQ(s.m_rcCrop.left, 0);
    EXPECT_EQ(s.m_rcCrop.top, 0);
    EXPECT_EQ(ReleaseFrame(s).outputRenders, 1);
    EXPECT_FALSE(s.m_bDragging);
    EXPECT_EQ(ReleaseFrame(s).outputRenders, 0);
}

TEST_P(SessionActions, QuarterTurnsSwapTheOutputAndFourComeBack) {
    ImageSession s = Opened();
    const unsigned w = s.m_nOutWidth, h = s.m_nOutHeight;
    const ViewUpdate update = Rotate(s, Turn::Right);
    EXPECT_EQ(s.m_nRotation, 0);
    EXPECT_TRUE(update.sizeOutputView);
    EXPECT_GE(update.outputRenders, 1);
    EXPECT_EQ(s.m_pOutputView.width, h / s.m_nDisplayRatio);
    EXPECT_EQ(s.m_pOutputView.height, w / s.m_nDisplayRatio);
    Rotate(s, Turn::Left);
    EXPECT_EQ(s.m_nRotation, -1);
    for (int i = 0; i < 4; ++i) Rotate(s, Turn::Right);
    EXPECT_EQ(s.m_nRotation, -1);
    EXPECT_EQ(s.m_pOutputView.width, w / s.m_nDisplayRatio);
}

TEST_P(SessionActions, AdjustmentsRenderAtTheEndOfScrollOnlyWithAutoUpdate) {
    ImageSession s = Opened();
    EXPECT_EQ(AdjustSmoothSharpen(s, 4, ScrollPhase::Step).outputRenders, 0);
    EXPECT_TRUE(s.m_bSmooth);  // the values follow at once
    EXPECT_EQ(AdjustSmoothSharpen(s, 4, ScrollPhase::End).outputRenders, 1);
    EXPECT_EQ(SetAutoUpdate(s, false).outputRenders, 1);
    EXPECT_EQ(AdjustLightDark(s, 15, ScrollPhase::End).outputRenders, 0);
    EXPECT_TRUE(s.m_bLightDark);
}

INSTANTIATE_TEST_SUITE_P(Geometries, SessionActions, testing::Values(&FittedGeometry()));

}  // namespace
}  // namespace core
