// The session actions a window calls for what the user does: when each renders, what it asks
// the window to repaint, and how zoom, size, frame and rotation change the session. The cases
// assert what every program must do, so a new program adds itself to the list of programs.
#include "core/session/session_actions.h"

#include "core/errors/error_texts.h"
#include "core/geometry/geometry.h"
#include "core/pipeline/output_pipeline.h"
#include "core_test_support.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using namespace testing_support;

// A program's geometry and what its choices make the actions do on a 1024 x 768 picture.
struct ProgramCase {
    const char* name;
    const Program* program;
    int openingZoom;                  // where a freshly opened picture starts
    bool opensWhole;                  // ... and whether that crop is the whole picture
    bool loadResetsTurnAndAdjusting;  // a load puts rotation and smooth/sharpen back
    int sizePosition;                 // a size-slider position
    unsigned sizeForPosition;         // ... and the N it gives
    bool turnResizesOutputView;       // the output view's shape follows a quarter turn
    bool hostedLoadShowsOutput;       // a hosted window's load renders the output view
};

// The output view is to be repainted with a new rendition.
bool Repaints(const ViewUpdate& update) { return update.outputRenders > 0; }

class SessionActions : public testing::TestWithParam<ProgramCase> {
protected:
    // A 1024 x 768 picture opened as the window opens it, in standalone or hosted mode.
    ImageSession Opened(bool standalone = true) {
        ImageSession s;
        s.program = GetParam().program;
        if (!standalone) s.files.m_strOutputFile = folder_.File("out.jpg");
        s.files.m_strImageFile = picture_;
        BeginWindowSession(s, {299, 298});
        const ViewUpdate update = OpenImageFile(s, picture_);
        EXPECT_FALSE(update.error);
        return s;
    }

    void SetUp() override {
        picture_ = folder_.File("picture.jpg");
        ASSERT_TRUE(WriteTestJpeg(picture_, 1024, 768));
    }

    static int Extent(const ImageSession& s) {
        return s.geometry.m_rcCrop.right - s.geometry.m_rcCrop.left;
    }

    TempFolder folder_;
    std::string picture_;
};

TEST_P(SessionActions, AnOpenedPictureStartsWholeAndRendered) {
    ImageSession s = Opened();
    EXPECT_EQ(s.geometry.m_nZoom, GetParam().openingZoom);
    EXPECT_EQ(s.CropCoversWholeSource(), GetParam().opensWhole);
    EXPECT_TRUE(s.view.m_pOutputView);
    EXPECT_EQ(s.view.m_szViewArea, OriginalViewArea(s));

    ImageSession hosted = Opened(false);
    EXPECT_FALSE(hosted.mode.m_bStandalone);
    // Else hosted mode renders at the first change.
    EXPECT_EQ(static_cast<bool>(hosted.view.m_pOutputView), GetParam().hostedLoadShowsOutput);
}

TEST_P(SessionActions, ALoadResetsRotationAndAdjustmentsAsTheProgramSaysAndAFailedOneKeeps) {
    ImageSession s = Opened();
    Rotate(s, Turn::Right);
    AdjustSmoothSharpen(s, 15, ScrollPhase::End);
    const ViewUpdate update = OpenImageFile(s, picture_);
    EXPECT_TRUE(update.eraseOriginal && update.sizeOriginalView && update.originalView &&
                update.title);
    const bool reset = GetParam().loadResetsTurnAndAdjusting;
    EXPECT_EQ(s.adjustments.m_nRotation, reset ? -1 : 0);
    EXPECT_EQ(s.adjustments.m_nBlurPos, reset ? 10 : 15);
    EXPECT_EQ(s.adjustments.m_bSharpen, !reset);

    const ViewUpdate failed = OpenImageFile(s, folder_.File("missing.jpg"));
    EXPECT_EQ(ErrorTexts(failed.error),
              (std::vector<std::string>{"Error on file open", "Could not read image file"}));
    EXPECT_FALSE(failed.originalView || Repaints(failed) || failed.title);
    EXPECT_EQ(s.source.m_nSrcWidth, 1024u);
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
        EXPECT_EQ(s.geometry.m_nZoom, 40);
        EXPECT_EQ(update.outputRenders, c.renders) << static_cast<int>(c.phase);
        EXPECT_EQ(Extent(s) < before, c.cropChanges) << static_cast<int>(c.phase);
        EXPECT_EQ(update.originalView, c.phase == ScrollPhase::End);
        EXPECT_FALSE(s.view.m_bZoomTracking);
    }
}

TEST_P(SessionActions, ZoomButtonsStepOnceAndStopAtTheEnds) {
    ImageSession s = Opened();
    ChangeZoom(s, 100, ScrollPhase::End);
    EXPECT_TRUE(Repaints(ZoomOut(s)));
    EXPECT_EQ(s.geometry.m_nZoom, 100);
    ChangeZoom(s, 1, ScrollPhase::End);
    const int atOne = Extent(s);
    EXPECT_TRUE(Repaints(ZoomIn(s)));
    EXPECT_EQ(s.geometry.m_nZoom, 0);
    EXPECT_LE(Extent(s), atOne);
    ZoomIn(s);
    EXPECT_EQ(s.geometry.m_nZoom, 0);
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
    const ProgramCase& p = GetParam();
    for (const Case& c : cases) {
        ImageSession s = Opened(c.standalone);
        const unsigned ratioBefore = s.geometry.m_nDisplayRatio;
        const ViewUpdate update = ChangeOutputSize(s, p.sizePosition, c.phase);
        EXPECT_EQ(s.geometry.m_nOutputSize, p.sizeForPosition);
        EXPECT_EQ(s.geometry.m_sizeSlider.position, p.sizePosition);
        EXPECT_EQ(update.outputRenders, c.renders);
        EXPECT_EQ(update.sizeOutputView, c.resizesOutputView);
        EXPECT_EQ(s.geometry.m_nDisplayRatio,
                  c.resizesOutputView ? DisplayRatio(p.sizeForPosition) : ratioBefore);
        EXPECT_EQ(update.originalView, c.phase == ScrollPhase::End);
    }
}

TEST_P(SessionActions, TheFrameIsDraggedOnlyAfterZoomingInAndRendersAtTheRelease) {
    ImageSession s = Opened();
    ChangeZoom(s, 100, ScrollPhase::End);
    ASSERT_TRUE(s.CropCoversWholeSource());
    const PixelRect whole = s.geometry.m_rcCropFrame;
    const Point wholeCentre{(whole.left + whole.right) / 2, (whole.top + whole.bottom) / 2};
    PressFrame(s, wholeCentre);
    EXPECT_FALSE(s.view.m_bDragging);  // the whole picture cannot move

    ChangeZoom(s, 50, ScrollPhase::End);
    const PixelRect frame = s.geometry.m_rcCropFrame;
    const Point centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    PressFrame(s, {frame.right + 5, frame.bottom + 5});
    EXPECT_FALSE(s.view.m_bDragging);  // outside the frame
    EXPECT_FALSE(Repaints(MoveFrame(s, {0, 0})));
    EXPECT_EQ(s.geometry.m_rcCropFrame, frame);

    const SourceRect before = s.geometry.m_rcCrop;
    PressFrame(s, centre);
    ASSERT_TRUE(s.view.m_bDragging);
    EXPECT_FALSE(Repaints(MoveFrame(s, {centre.x - 30, centre.y - 20})));
    EXPECT_LT(s.geometry.m_rcCrop.left, before.left);
    EXPECT_LT(s.geometry.m_rcCrop.top, before.top);
    EXPECT_EQ(Extent(s), before.right - before.left);
    MoveFrame(s, {-500, -500});  // clamped to the picture
    EXPECT_EQ(s.geometry.m_rcCrop.left, 0);
    EXPECT_EQ(s.geometry.m_rcCrop.top, 0);
    EXPECT_TRUE(Repaints(ReleaseFrame(s)));
    EXPECT_FALSE(s.view.m_bDragging);
    EXPECT_FALSE(Repaints(ReleaseFrame(s)));
}

TEST_P(SessionActions, QuarterTurnsSwapTheOutputAndFourComeBack) {
    ImageSession s = Opened();
    ChangeZoom(s, 100, ScrollPhase::End);
    const unsigned w = s.geometry.m_nOutWidth, h = s.geometry.m_nOutHeight;
    ASSERT_NE(w, h);
    const ViewUpdate update = Rotate(s, Turn::Right);
    EXPECT_EQ(s.adjustments.m_nRotation, 0);
    EXPECT_EQ(update.sizeOutputView, GetParam().turnResizesOutputView);
    EXPECT_TRUE(Repaints(update));
    const RenderResult turned = RenderOutput(s, true);
    EXPECT_EQ(turned.pixels.width, h / s.geometry.m_nDisplayRatio);
    EXPECT_EQ(turned.pixels.height, w / s.geometry.m_nDisplayRatio);
    Rotate(s, Turn::Left);
    EXPECT_EQ(s.adjustments.m_nRotation, -1);
    for (int i = 0; i < 4; ++i) Rotate(s, Turn::Right);
    EXPECT_EQ(s.adjustments.m_nRotation, -1);
    EXPECT_EQ(RenderOutput(s, true).pixels.width, w / s.geometry.m_nDisplayRatio);
}

TEST_P(SessionActions, AdjustmentsRenderAtTheEndOfScrollOnlyWithAutoUpdate) {
    ImageSession s = Opened();
    EXPECT_FALSE(Repaints(AdjustSmoothSharpen(s, 4, ScrollPhase::Step)));
    EXPECT_TRUE(s.adjustments.m_bSmooth);  // the values follow at once
    EXPECT_TRUE(Repaints(AdjustSmoothSharpen(s, 4, ScrollPhase::End)));
    EXPECT_TRUE(Repaints(SetAutoUpdate(s, false)));
    EXPECT_FALSE(Repaints(AdjustLightDark(s, 15, ScrollPhase::End)));
    EXPECT_TRUE(s.adjustments.m_bLightDark);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, SessionActions,
    testing::Values(ProgramCase{"Fitted", &kTrimora, 100, true, true, 300, 300, true, false},
                    ProgramCase{"Square", &kTessaly, 80, false, false, 20, 320, false, true}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace core
