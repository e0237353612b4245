// The square output's arithmetic with worked numbers: placement and padding per zoom position,
// the 1:1 mark, the output-size rule, the square crop, padding to N x N and the batch square.
#include "core/geometry/square_geometry.h"

#include "core/files/saving.h"
#include "core/geometry/geometry.h"
#include "core/geometry/geometry_steps.h"
#include "core/pipeline/output_pipeline.h"
#include "core/runs/unattended_runs.h"
#include "core/session/session_actions.h"
#include "core/session/view_texts.h"
#include "core_test_support.h"
#include "imaging_library_handle.hpp"
#include "support/geometry_on_session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace core {
namespace {

using geometry_on_session::ApplySquareOutputSizeRule;
using geometry_on_session::ComputeSquareGeometry;
using geometry_on_session::FitSquareOriginalView;
using geometry_on_session::MakeSquareInBatch;
using geometry_on_session::MarkSquareActualPixels;
using geometry_on_session::SquareScale;

using namespace testing_support;

// A session with a w x h source in standalone mode, geometry not yet computed.
ImageSession Shaped(unsigned w, unsigned h, unsigned n = 256) {
    // Sizes are set but no pixels are installed, so a session from here serves the geometry
    // functions and the size texts. The tests below that render a picture go through InstallPixels
    // instead.
    ImageSession s;
    s.program = &kTessaly;
    s.source.m_nSrcWidth = w;
    s.source.m_nSrcHeight = h;
    s.geometry.m_nOutputSize = n;
    return s;
}

// A is the number of source pixels per output pixel. A placed side is the source side divided by
// A, truncated and capped at 256, and the padding is half of the rest, truncated again. For 400 x
// 300 at zoom 85, A lies halfway between 300 / 256 and 400 / 256: 300 / 1.3672 gives 219 rows, and
// (256 - 219) / 2 gives a padding of 18.
struct PlacementCase {
    unsigned w, h;
    int zoom;
    double scale;  // A
    unsigned outWidth, outHeight, padX, padY;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

// A square picture fills and fits at the same A, 300 / 256, so its row shows what happens above
// zoom 80 then: A still grows, by 0.5 up to zoom 85, and the picture shrinks to 300 / 1.6719 = 179
// pixels.
TEST_P(Placement, GivesScalePlacedSizeAndPadding) {
    const PlacementCase& c = GetParam();
    ImageSession s = Shaped(c.w, c.h);
    // The tolerance covers the table's rounding to four decimals: 1.3671875 is written as 1.3672
    // and 1.671875 as 1.6719.
    EXPECT_NEAR(SquareScale(s, c.zoom), c.scale, 5e-5);
    ComputeSquareGeometry(s, c.zoom, false);
    EXPECT_EQ(s.geometry.m_nOutWidth, c.outWidth);
    EXPECT_EQ(s.geometry.m_nOutHeight, c.outHeight);
    EXPECT_EQ(s.geometry.m_nPadX, c.padX);
    EXPECT_EQ(s.geometry.m_nPadY, c.padY);
    // The window is a square of A x N source pixels from the corner until it meets the edge.
    const int side = TruncToInt(c.scale * 256);
    // The far edge is the corner plus the side, clipped to the last pixel index, which is one less
    // than the source size. At zoom 80 a 400 x 300 picture has a side of 300, so right is 300 but
    // bottom stops at 299.
    EXPECT_EQ(s.geometry.m_rcCrop.right, std::min(side, static_cast<int>(c.w) - 1));
    EXPECT_EQ(s.geometry.m_rcCrop.bottom, std::min(side, static_cast<int>(c.h) - 1));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, Placement,
    testing::Values(PlacementCase{400, 300, 80, 1.171875, 256, 256, 0, 0},  // short side fills
                    PlacementCase{400, 300, 85, 1.3672, 256, 219, 0, 18},
                    PlacementCase{400, 300, 90, 1.5625, 256, 192, 0, 32},  // long side fits
                    PlacementCase{400, 300, 100, 2.5625, 156, 117, 50, 69},
                    PlacementCase{300, 300, 85, 1.6719, 179, 179, 38, 38}));

// A matte needs a border to show in. At zoom 80 the 400 x 300 picture covers the whole square; one
// step further A is about 1.211, the height drops to 247 and a border appears.
TEST(ComputeSquareGeometry, MatteIsChoosableOnlyAboveTheFillingZoomInStandaloneRuns) {
    struct Case {
        bool standalone, batch;
        int zoom;
        bool enabled;
    };
    const Case cases[] = {
        {true, false, 80, false},
        {true, false, 81, true},
        {false, false, 81, false},  // hosted: left as it was
        {true, true, 81, false},    // batch: left as it was
    };
    for (const Case& c : cases) {
        ImageSession s = Shaped(400, 300);
        s.mode.m_bStandalone = c.standalone;
        s.mode.m_bBatch = c.batch;
        ComputeSquareGeometry(s, c.zoom, false);
        EXPECT_EQ(s.geometry.m_bMatteEnabled, c.enabled) << c.zoom << c.standalone << c.batch;
    }
}

// The old window sits near the lower right corner, so the larger window of zoom 60 does not fit
// there. Clipping it at 700, 500 would leave 323 x 267 pixels; the equal sides checked at the end
// show that the window was moved back as a whole and not cut.
TEST(ComputeSquareGeometry, ZoomingOutKeepsTheWindowInsideThePicture) {
    ImageSession s = Shaped(1024, 768);
    s.geometry.m_rcCrop = {700, 500, 800, 600};
    s.view.m_bZoomTracking = true;
    ComputeSquareGeometry(s, 60, false);
    EXPECT_EQ(s.geometry.m_rcCrop.right, 1023);
    EXPECT_EQ(s.geometry.m_rcCrop.bottom, 767);
    EXPECT_EQ(s.geometry.m_rcCrop.right - s.geometry.m_rcCrop.left,
              s.geometry.m_rcCrop.bottom - s.geometry.m_rcCrop.top);
}

// Both buttons start from zoom 30 and a misplaced centre, so the expected values can come from the
// button alone. Filling gives 256 x 256 at zoom 80; fitting gives 300 / 1.5625 = 192 rows at zoom
// 90 and leaves room for the matte.
TEST(SquareGeometry, BestSizeButtonsFillOrFitTheSquareFromAnyZoom) {
    struct Case {
        core::ViewUpdate (*button)(ImageSession&);
        int zoom;
        unsigned outHeight;
        bool matte;
    };
    const Case cases[] = {{&SetBestSizeNoPadding, 80, 256, false},
                          {&SetBestSizeNoCropping, 90, 192, true}};
    for (const Case& c : cases) {
        ImageSession s;
        s.program = &kTessaly;
        // Real pixels are needed here because the number of output renders is checked below.
        InstallPixels(s, 400, 300);
        ChangeZoom(s, 30, ScrollPhase::End);
        s.geometry.m_ptCropCentre = {10, 10};
        const ViewUpdate update = c.button(s);
        EXPECT_EQ(s.geometry.m_nZoom, c.zoom);
        EXPECT_EQ(s.geometry.m_nOutWidth, 256u);
        EXPECT_EQ(s.geometry.m_nOutHeight, c.outHeight);
        EXPECT_EQ(s.geometry.m_bMatteEnabled, c.matte);
        // The centre of 10, 10 has to be replaced. Either button ends at 150 on both axes, half of
        // the shorter side, although the picture is 400 pixels wide.
        EXPECT_EQ(s.geometry.m_ptCropCentre, (Point{150, 150}));
        // One render, from the final geometry, though the crop and the full update both change it.
        EXPECT_EQ(update.outputRenders, 1);
        EXPECT_TRUE(update.originalView && update.sizeOutputView);
    }
}

// The shorter side decides where A reaches 1. With 256 pixels it equals N, so the mark falls on
// the filling zoom, 80; with 300 or 768 the picture has to be zoomed in further, down to 66 or 18.
// A shorter side of 200 is already enlarged when it fills the square, and the mark is 0.
TEST(MarkSquareActualPixels, MarksWhereTheOutputStopsBeingReduced) {
    struct Case {
        unsigned w, h;
        int mark;
    };
    const Case cases[] = {{1024, 768, 18}, {400, 300, 66}, {256, 400, 80}, {200, 300, 0}};
    for (const Case& c : cases) {
        ImageSession s = Shaped(c.w, c.h);
        EXPECT_EQ(MarkSquareActualPixels(s), c.mark) << c.w << "x" << c.h;
    }
}

// The slider counts in units of 16 pixels. Its second value is the shorter side divided by 16,
// truncated and held between 1 and 32: 200 gives 12, 10 gives 1 and 1000 gives 32. Its last value
// is the chosen N in the same units, so 8 stands for 128.
TEST(ApplySquareOutputSizeRule, TakesNFromTheShorterSideAndTheSliderInSteps) {
    struct Case {
        unsigned w, h;
        unsigned n;
        SliderState slider;
    };
    const Case cases[] = {
        {300, 200, 128, {1, 12, 4, 8}},     // 16 to 192 pixels
        {10, 400, 16, {1, 1, 2, 1}},        // a tiny side still gets 16
        {1000, 1200, 256, {1, 32, 4, 16}},  // capped at 512
        {100, 100, 64, {1, 6, 2, 4}},
    };
    for (const Case& c : cases) {
        ImageSession s = Shaped(c.w, c.h, 512);
        ApplySquareOutputSizeRule(s);
        EXPECT_EQ(s.geometry.m_nOutputSize, c.n) << c.w << "x" << c.h;
        EXPECT_EQ(s.geometry.m_sizeSlider, c.slider) << c.w << "x" << c.h;
        // The sessions start at 512, hence 512 / 256 = 2. The new N is at most 256 in these rows,
        // so a ratio of 2 also shows that the rule does not refresh it; the full update does that.
        EXPECT_EQ(s.geometry.m_nDisplayRatio, 2u);  // from N as it was
    }
    // Outside standalone mode the rule must leave N alone: 300 x 200 would otherwise bring it down
    // to 128, as in the first row.
    ImageSession hosted = Shaped(300, 200, 512);
    hosted.mode.m_bStandalone = false;
    ApplySquareOutputSizeRule(hosted);
    EXPECT_EQ(hosted.geometry.m_nOutputSize, 512u);
}

TEST(SquareGeometry, TheSizeSliderMovesNInStepsOf16AndTheTextShowsTheRatio) {
    ImageSession s = Shaped(1000, 1200);
    s.geometry = WithOutputSizeFromSlider(OutputLayout::Square, s.geometry, 32);
    EXPECT_EQ(s.geometry.m_nOutputSize, 512u);
    // Moving the slider sets N alone; the display ratio in the text comes from this full update.
    // Without it the text could show a ratio that belongs to the previous N.
    s.geometry = NextGeometry(OutputLayout::Square, GeometryInputOf(s), s.geometry,
                              GeometryStep::FullUpdate);
    EXPECT_EQ(s.geometry.m_nDisplayRatio, 2u);
    EXPECT_EQ(SquareOutputInfoText(s), "Output Image: 512 x 512 - Displayed at 1:2");
    s.adjustments.m_nRotation = 0;
    s.mode.m_bStandalone = false;
    // With a quarter turn and standalone mode off, the text keeps the size and drops the display
    // ratio.
    EXPECT_EQ(SquareOutputInfoText(s), "Output Image: 512 x 512");
}

// The side is N divided by the display ratio, plus 4 for the border: 128 gives 132, 512 at 1:2
// gives 256 + 4, and 16 gives 20. The ratio must be up to date, so the full update runs before the
// size is asked for.
TEST(SquareOutputViewControlSize, IsASquareOfNOverRatioCappedAt256PlusTheBorder) {
    const struct {
        unsigned n;
        unsigned side;
    } cases[] = {{128, 132}, {256, 260}, {512, 260}, {768, 260}, {16, 20}};
    for (const auto& c : cases) {
        ImageSession s = Shaped(1000, 1000, c.n);
        s.geometry = NextGeometry(OutputLayout::Square, GeometryInputOf(s), s.geometry,
                                  GeometryStep::FullUpdate);
        s.adjustments.m_nRotation = 0;  // a quarter turn changes nothing
        EXPECT_EQ(SquareOutputViewControlSize(s), (Size{c.side, c.side})) << c.n;
    }
}

// In the first session the window starts at row 100, which leaves at most 667 rows down to 767, so
// it is clipped to less height than width. The assertion makes sure of that before the fit, since
// two equal sides would leave nothing to widen.
TEST(FitSquareOriginalView, WidensTheShorterSideUnlessItSpansThePicture) {
    ImageSession clipped = Shaped(1024, 768);
    clipped.geometry.m_rcCrop = {0, 100, 0, 0};
    ComputeSquareGeometry(clipped, 79, false);
    ASSERT_LT(clipped.geometry.m_rcCrop.bottom - clipped.geometry.m_rcCrop.top,
              clipped.geometry.m_rcCrop.right - clipped.geometry.m_rcCrop.left);
    FitSquareOriginalView(clipped);
    EXPECT_EQ(clipped.geometry.m_nCropSpanX, clipped.geometry.m_nCropSpanY);

    ImageSession spanning = Shaped(400, 300);
    ComputeSquareGeometry(spanning, 80, false);
    FitSquareOriginalView(spanning);
    EXPECT_EQ(spanning.geometry.m_nCropSpanX, 300);
    // The crop is 0 to 300 across and 0 to 299 down. Making the spans equal would need a row the
    // picture does not have, so the difference of one stays.
    EXPECT_EQ(spanning.geometry.m_nCropSpanY, 299);  // the whole height: left alone
}

// The library's bytes for one pixel of `color`.
std::array<uint8_t, 3> PixelOf(ImgColorRef color) {
    std::array<uint8_t, 3> pixel{};
    // Letting the library write the pixel gives the expected bytes in its own channel order, so
    // the comparisons below need not know whether red or blue comes first.
    ImgFill(pixel.data(), 1, 1, 0, color);
    return pixel;
}

// Rows are read as tightly packed, three bytes per pixel with no padding at the end. There is no
// range check, so x and y must lie inside the buffer. Pixel 1, 2 of a 256 wide buffer starts at
// byte (2 * 256 + 1) * 3 = 1539.
std::array<uint8_t, 3> At(const PixelBuffer& b, unsigned x, unsigned y) {
    const uint8_t* p = b.data() + (static_cast<size_t>(y) * b.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// White has the same three bytes in either channel order and differs from the red and blue mattes
// used below, so a wrongly placed edge shows up as a wrong pixel.
void White(unsigned, unsigned, uint8_t* p) { p[0] = p[1] = p[2] = 255; }

// zoomAfter differs from zoom when the batch step picks another position. A 300 pixel square asked
// to fit at 90 ends at 80 and fills the output, while a 100 pixel square stays at 90 and keeps its
// own size. At 80 the small one is enlarged to 256.
struct BatchCase {
    unsigned side;
    int zoom;
    int zoomAfter;
    unsigned placed;  // side of the placed picture inside the 256 square
};

class BatchSquare : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchSquare, PlacesTheWholePictureAndPadsWithTheMatte) {
    const BatchCase& c = GetParam();
    ImageSession s;
    s.program = &kTessaly;
    s.mode.m_bBatch = true;
    s.geometry.m_nZoom = c.zoom;
    s.adjustments.m_crColor = IMG_RGB(255, 0, 0);
    InstallPixels(s, c.side, c.side, White);
    MakeSquareInBatch(s);
    EXPECT_EQ(s.geometry.m_nZoom, c.zoomAfter);
    EXPECT_FALSE(s.mode.m_bStandalone);
    EXPECT_EQ(s.geometry.m_rcCrop,
              (SourceRect{0, 0, static_cast<int>(c.side) - 1, static_cast<int>(c.side) - 1}));
    EXPECT_EQ(s.geometry.m_nOutWidth, c.placed);

    const RenderResult out = RenderForSave(s);
    ASSERT_TRUE(out.pixels);
    ASSERT_EQ(out.pixels.width, 256u);
    ASSERT_EQ(out.pixels.height, 256u);
    // For a placed side of 100 the border is 78: white runs from pixel 78 to 177, and matte lies
    // at 77 and again from 178 on. The checks below sit on both sides of these edges.
    const unsigned border = (256 - c.placed) / 2;
    const auto white = PixelOf(IMG_RGB(255, 255, 255));
    const auto matte = PixelOf(s.adjustments.m_crColor);
    EXPECT_EQ(At(out.pixels, 128, 128), white);
    EXPECT_EQ(At(out.pixels, border, border), white);
    EXPECT_EQ(At(out.pixels, 255 - border, 255 - border), white);
    // With no border, border - 1 would wrap around to a huge unsigned number and 256 - border
    // would be one past the last pixel, so At would read outside the buffer.
    if (border > 0) {
        EXPECT_EQ(At(out.pixels, border - 1, 128), matte);
        EXPECT_EQ(At(out.pixels, 128, border - 1), matte);
        EXPECT_EQ(At(out.pixels, 256 - border, 128), matte);
        EXPECT_EQ(At(out.pixels, 0, 0), matte);
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom90, BatchSquare,
                         testing::Values(BatchCase{300, 90, 80, 256},    // reduced, no matte
                                         BatchCase{100, 90, 90, 100},    // 78 pixels of matte
                                         BatchCase{100, 80, 80, 256}));  // enlarged to fill

// At zoom 85 the side is 350, so left is (400 - 350) / 2 = 25 and right is 375, while the height
// is clipped to the picture. At zoom 40 the side is 170, which gives (400 - 170) / 2 = 115 and
// (300 - 170) / 2 = 65 as the corner. At zoom 100 the side of 656 exceeds both dimensions.
TEST(MakeSquareInBatch, OtherZoomsCentreTheGeometrysWindow) {
    struct Case {
        int zoom;
        SourceRect crop;
    };
    // 400 x 300: the window of side trunc(A x 256), centred and clipped to the picture.
    const Case cases[] = {
        {85, {25, 0, 375, 299}},    // between filling and fitting
        {100, {0, 0, 399, 299}},    // larger than the picture: all of it
        {40, {115, 65, 285, 235}},  // a window of 170 inside the picture
    };
    for (const Case& c : cases) {
        ImageSession s = Shaped(400, 300);
        s.geometry.m_nZoom = c.zoom;
        MakeSquareInBatch(s);
        EXPECT_EQ(s.geometry.m_rcCrop, c.crop) << c.zoom;
    }
}

TEST(PadToSquare, AnOddDifferenceLeavesTheExtraMatteOnTheRightAndAtTheBottom) {
    ImageSession s;
    s.program = &kTessaly;
    s.adjustments.m_crColor = IMG_RGB(0, 0, 255);
    InstallPixels(s, 255, 255, White);
    s.geometry.m_nZoom = 90;
    MakeSquareInBatch(s);
    // One pixel is left over in each direction. Half of it truncates to 0, so the picture starts
    // at 0, 0 and the matte takes column 255 and row 255.
    ASSERT_EQ(s.geometry.m_nOutWidth, 255u);
    const RenderResult out = PadToSquare(s);
    ASSERT_TRUE(out.pixels);
    EXPECT_EQ(s.view.m_strStatus, "Padding Image");
    const auto white = PixelOf(IMG_RGB(255, 255, 255));
    const auto matte = PixelOf(s.adjustments.m_crColor);
    EXPECT_EQ(At(out.pixels, 0, 0), white);
    EXPECT_EQ(At(out.pixels, 254, 254), white);
    EXPECT_EQ(At(out.pixels, 255, 0), matte);
    EXPECT_EQ(At(out.pixels, 0, 255), matte);
}

// The rendition's place in the square view: half of what the turned output leaves of N, 1:r.
TEST(SquareViewOffset, HalvesWhatTheTurnedOutputLeavesAtTheDisplayRatio) {
    // A rotation of -1 means no turn, 0 a quarter turn and 1 half a turn, so 0 is a real turn here
    // and not the neutral value.
    const struct {
        unsigned w, h, n;
        int zoom, rotation;
        Point offset;
    } cases[] = {
        {600, 300, 256, 90, -1, {0, 64}},   // 256 x 128 placed: (256 - 128) / 1 / 2
        {600, 300, 256, 90, 0, {64, 0}},    // turned: 128 x 256
        {600, 300, 256, 90, 1, {0, 64}},    // half a turn keeps the shape
        {600, 300, 512, 90, -1, {0, 64}},   // 512 x 256 at 1:2: (512 - 256) / 2 / 2
        {300, 300, 256, 80, -1, {0, 0}},    // fills the square
        {300, 300, 256, 90, -1, {59, 59}},  // A = 300 / 256 + 1: 138 x 138, (256 - 138) / 2
    };
    for (const auto& c : cases) {
        ImageSession s = Shaped(c.w, c.h, c.n);
        ComputeSquareGeometry(s, c.zoom, true);
        // The turn is set after the geometry was computed, so the stored size is still the
        // unturned 256 x 128. The offset has to exchange width and height itself.
        s.adjustments.m_nRotation = c.rotation;
        EXPECT_EQ(SquareViewOffset(s), c.offset) << c.w << " x " << c.h << " N " << c.n;
    }
}

// The square program has no pixel-averaging setting: its whole-picture reductions and the original
// view its loads keep use the plain resize whatever the shared m_bDecimate default says.
TEST(SquareOutput, ReducesWithThePlainResize) {
    // Stripes one pixel wide, with periods of 3 and 5, are detail on which the two resizers give
    // different results. A smooth picture might let both produce the same bytes.
    const auto stripes = [](unsigned x, unsigned y, uint8_t* rgb) {
        rgb[0] = (x % 3 == 0) ? 255 : 0;
        rgb[1] = (y % 5 == 0) ? 255 : 0;
        rgb[2] = static_cast<uint8_t>(x * 7 + y);
    };
    const unsigned w = 600, h = 400, n = 64;
    const std::vector<uint8_t> source = MakePixels(w, h, stripes);
    ImageSession s;
    s.program = &kTessaly;
    s.geometry.m_nOutputSize = n;
    s.geometry.m_nZoom = 90;  // the long side fits: the whole picture, 64 x 42
    InstallPixels(s, w, h, stripes);
    // If the shared default were off, plain output would prove nothing about the square program
    // ignoring it.
    EXPECT_TRUE(s.options.m_bDecimate);  // the shared default
    EXPECT_EQ(s.view.m_strStatus, "Loading");
    const PixelBuffer& view = s.view.m_pOriginalView;
    ASSERT_TRUE(view);
    ASSERT_EQ(view.width, s.geometry.m_nViewWidth);
    ASSERT_EQ(view.height, s.geometry.m_nViewHeight);
    std::vector<uint8_t> plainView(size_t{view.width} * view.height * 3),
        averagedView(plainView.size());
    ASSERT_TRUE(ImgResize(source.data(), w, h, plainView.data(), view.width, view.height));
    ASSERT_TRUE(
        ImgResizeAveraged(source.data(), w, h, averagedView.data(), view.width, view.height));
    // This guards the comparison after it: were both resizers to agree here, a match with the
    // plain one would say nothing.
    ASSERT_NE(plainView, averagedView);
    EXPECT_EQ(0, std::memcmp(view.data(), plainView.data(), plainView.size()));

    PrepareBatchGeometry(s);
    // The reference below resizes the whole source, so it is comparable only when the crop leaves
    // nothing out.
    ASSERT_TRUE(s.CropCoversWholeSource());
    // This render is the placed picture without matte. At 600 / 64 = 9.375 source pixels per
    // output pixel it is 64 x 42, and it can be compared byte for byte with a direct resize.
    const RenderResult out = RenderOutput(s, false);
    ASSERT_TRUE(out.pixels);

    const unsigned ow = out.pixels.width, oh = out.pixels.height;
    std::vector<uint8_t> plain(size_t{ow} * oh * 3), averaged(plain.size());
    ASSERT_TRUE(ImgResize(source.data(), w, h, plain.data(), ow, oh));
    ASSERT_TRUE(ImgResizeAveraged(source.data(), w, h, averaged.data(), ow, oh));
    ASSERT_NE(plain, averaged);  // the two resizers tell apart on this picture
    EXPECT_EQ(0, std::memcmp(out.pixels.data(), plain.data(), plain.size()));
}

// The square program's Save dialog chooses a type for one save only.
TEST(SaveOutputOnce, WritesTheChosenTypeAndRemembersNothing) {
    TempFolder folder;
    ImageSession s;
    s.program = &kTessaly;
    InstallPixels(s, 400, 300);
    ComputeSquareGeometry(s, 90, true);
    const std::string file = folder.File("chosen.png");
    // The returned error converts to false on success, so ASSERT_FALSE means that the file was
    // written.
    ASSERT_FALSE(SaveOutputOnce(s, {file, kOutputPng24}));
    EXPECT_EQ(s.files.m_strOutputFile, file);
    EXPECT_EQ(s.options.m_nSaveAs, kOutputJpeg);
    EXPECT_TRUE(s.files.m_strOutputDir.empty());
    // The request is built without the session, so the PNG choice and the folder just used cannot
    // carry over into the next dialog.
    const SaveDialogRequest next = MakeOneTimeSaveDialogRequest();
    EXPECT_EQ(next.selectedFilter, kOutputJpeg);
    EXPECT_EQ(next.initialFileName, "*.JPG");
    EXPECT_TRUE(next.initialFolder.empty());
    EXPECT_FALSE(next.confirmOverwrite);
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle png(ImgReadPng(file.c_str(), &w, &h));
    ASSERT_TRUE(png);
    // At zoom 90 the picture itself takes 256 x 192; the square file shows that the padding was
    // added before saving.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(256u, 256u));

    // The entries after the six classic ones write WebP and AVIF, and are not remembered either.
    const std::string webp = folder.File("chosen.webp");
    ASSERT_FALSE(SaveOutputOnce(s, {webp, 7}));
    // A WebP file starts with RIFF and a four byte length, so its format name begins at byte 8. An
    // AVIF file starts with a four byte box size, so ftyp and the brand begin at byte 4.
    EXPECT_EQ(ReadBytes(webp).substr(8, 4), "WEBP");
    const std::string avif = folder.File("chosen.avif");
    ASSERT_FALSE(SaveOutputOnce(s, {avif, 8}));
    EXPECT_EQ(ReadBytes(avif).substr(4, 8), "ftypavif");
    EXPECT_EQ(s.options.m_nSaveAs, kOutputJpeg);
}

// The fitted picture is 256 x 192, so a height of 256 in the file can come only from the padding.
// The output name is set before the run because RunBatch gets nothing but the session.
TEST(RunBatch, WritesAnNxNJpeg) {
    TempFolder folder;
    ImageSession s;
    s.program = &kTessaly;
    s.mode.m_bBatch = true;
    s.geometry.m_nZoom = 90;
    InstallPixels(s, 400, 300);
    s.files.m_strOutputFile = folder.File("square.jpg");
    ASSERT_FALSE(RunBatch(s));
    EXPECT_EQ(JpegSize(s.files.m_strOutputFile), std::make_pair(256u, 256u));
}

}  // namespace
}  // namespace core
