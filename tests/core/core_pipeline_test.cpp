// The output pipeline, saving in each output type, and the batch and restore runs.
#include "core/pipeline/output_pipeline.h"

#include "core/errors/error_report.h"
#include "core/errors/error_texts.h"
#include "core/files/saving.h"
#include "core/geometry/geometry.h"
#include "core/runs/unattended_runs.h"
#include "core/session/adjustments.h"
#include "core/session/worker_copy.h"
#include "core_test_support.h"
#include "support/geometry_on_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace core {
namespace {

using geometry_on_session::ComputeGeometry;

using namespace testing_support;

// 60 leaves room both ways: doubled it is 120 and halved 30, so neither result is clipped.
void Grey(unsigned, unsigned, uint8_t* p) { p[0] = p[1] = p[2] = 60; }

// Neighbours along a row or column are always opposite, so smoothing can't leave this picture
// unchanged.
void Checkerboard(unsigned x, unsigned y, uint8_t* p) {
    p[0] = p[1] = p[2] = ((x ^ y) & 1) ? 255 : 0;
}

// Four quadrants: red, green, blue, white.
void Quadrants(unsigned x, unsigned y, uint8_t* p) {
    // The borders lie at the middle of a 400 x 300 picture, so the function suits that size only.
    // The white quadrant sets all three channels, which is why each line below names it as well as
    // its own colour.
    const bool right = x >= 200;
    const bool bottom = y >= 150;
    p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
    p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
    p[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
}

// A 400 x 300 session whose output is 400 x 300 (N = 400), crop covering the source.
ImageSession Session400x300(const PixelFunction& pixel = Gradient) {
    ImageSession s;
    s.geometry.m_nOutputSize = 400;
    InstallPixels(s, 400, 300, pixel);
    ComputeGeometry(s, 100);
    return s;
}

// Codes 0 and 2 are the quarter turns, which exchange width and height; -1 and 1 keep them. The
// session's render size must follow the turned picture, not the unturned one.
TEST(RenderOutput, QuarterTurnsSwapTheRenderSize) {
    for (int code : {-1, 0, 1, 2}) {
        ImageSession s = Session400x300();
        s.adjustments.m_nRotation = code;
        const RenderResult rendered = RenderOutput(s, false);
        const PixelBuffer& out = rendered.pixels;
        ASSERT_TRUE(out);
        EXPECT_FALSE(rendered.error);
        const bool quarter = code == 0 || code == 2;
        EXPECT_EQ(out.width, quarter ? 300u : 400u) << code;
        EXPECT_EQ(out.height, quarter ? 400u : 300u) << code;
        EXPECT_EQ(s.geometry.m_nRenderWidth, out.width);
        EXPECT_EQ(s.geometry.m_nRenderHeight, out.height);
        // Rows are packed without padding: 400 x 300 x 3 = 360000 bytes. Widening to size_t first
        // keeps the product from being worked out in unsigned.
        EXPECT_EQ(out.size, size_t{out.width} * out.height * 3);
    }
}

// The turned render is the library's turn of the unturned one, whether the turn reads the
// sharpened picture itself (own size) or a reduced copy of it.
TEST(RenderOutput, TurnedRenderIsTheTurnOfTheUnturnedOne) {
    // N = 400 equals the source's own size and 200 halves it, which takes the render through both
    // of its ways to the turn.
    for (const unsigned size : {400u, 200u}) {
        for (const int code : {0, 1, 2}) {
            ImageSession s;
            s.geometry.m_nOutputSize = size;
            InstallPixels(s, 400, 300, Quadrants);
            ComputeGeometry(s, 100);
            SetBlurPosition(s, 13);
            // This render must come before m_nRotation is set, as it is the reference for the
            // turned one.
            const PixelBuffer unturned = RenderOutput(s, false).pixels;
            ASSERT_TRUE(unturned);
            ASSERT_EQ(unturned.width, size);
            s.adjustments.m_nRotation = code;
            const PixelBuffer turned = RenderOutput(s, false).pixels;
            ASSERT_TRUE(turned);
            // ImgRotate works in place, so it gets a copy and the rendered buffer stays as it was.
            std::vector<uint8_t> expected(unturned.data(), unturned.data() + unturned.size);
            ASSERT_EQ(ImgRotate(expected.data(), unturned.width, unturned.height, code), 1);
            // std::equal takes its length from the first range alone; equal sizes keep it from
            // reading past the second.
            ASSERT_EQ(turned.size, expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), turned.data()))
                << "size " << size << ", code " << code;
        }
    }
}

// On-screen renders keep the filtered source, the picture after the filters before the one that
// changed, and the scaled picture before its turn: every render through a series of changes
// equals the render of a copy that starts without them.
TEST(RenderOutput, KeptPicturesGiveTheSameRenders) {
    ImageSession s;
    s.geometry.m_nOutputSize = 200;
    InstallPixels(s, 400, 300, Quadrants);
    ComputeGeometry(s, 100);
    // A reference, so the checks below see the cache as the latest render left it.
    const RenderCache& cache = s.view.renderCache;
    // The session is rendered first, with whatever its cache holds, and then a copy without a
    // cache. The copy is taken at each call, so it has the current settings. An ASSERT in here
    // leaves only the lambda, and the later steps still run.
    const auto same = [&s](const char* after) {
        const PixelBuffer kept = RenderOutput(s, true).pixels;
        ImageSession fresh = CopyForWorker(s);
        const PixelBuffer rendered = RenderOutput(fresh, true).pixels;
        ASSERT_TRUE(kept);
        ASSERT_TRUE(rendered);
        ASSERT_EQ(kept.size, rendered.size) << after;
        EXPECT_TRUE(std::equal(kept.data(), kept.data() + kept.size, rendered.data())) << after;
    };
    // Position 10 is neutral for both sliders: above it the picture is sharpened or lightened,
    // below it smoothed or darkened. This sequence crosses 10 in both directions.
    SetBlurPosition(s, 14);
    same("sharpening");
    EXPECT_TRUE(cache.filtered);
    // Only the crop changes, so the filtered source remains usable while the scaled picture does
    // not.
    ComputeGeometry(s, 60);
    same("a zoom");
    s.adjustments.m_nRotation = 0;
    same("a turn");
    EXPECT_TRUE(cache.unturned);
    // The turn comes after scaling, so going from code 0 to 2 can start from the unturned picture
    // kept by the previous step.
    s.adjustments.m_nRotation = 2;
    same("the other turn of the same scaled picture");
    SetLightPosition(s, 13);
    same("lightening after sharpening");
    EXPECT_TRUE(cache.filterPrefix);
    // The filters run in the order sharpen, lighten or darken, smooth. As the light changed last,
    // the kept prefix must stop after sharpening; a prefix that included the light would apply it
    // twice.
    EXPECT_TRUE(cache.prefixWith.sharpen && !cache.prefixWith.lightDark);
    for (const int light : {15, 4, 12}) {
        SetLightPosition(s, light);
        same("lightening or darkening from the sharpened picture");
    }
    ComputeGeometry(s, 80);
    same("a zoom with both filters");
    // This changes a filter before the light, so the kept sharpened picture is out of date. Using
    // it again would show the old sharpening here or in the next step.
    SetBlurPosition(s, 17);
    same("more sharpening under the lightening");
    SetLightPosition(s, 11);
    same("lightening from the new sharpened picture");
    SetBlurPosition(s, 6);
    same("smoothing after lightening");
    SetBlurPosition(s, 2);
    same("more smoothing");
    // Now smoothing is the filter that moves, so the prefix ends one step later, with the
    // lightening in it.
    EXPECT_TRUE(cache.prefixWith.lightDark && !cache.prefixWith.smooth);
    // Back to neutral light: the lightened prefix no longer applies, and smoothing has to start
    // from the source.
    SetLightPosition(s, 10);
    same("smoothing alone");
    // With Auto Update off the screen shows the picture without its filters, so a kept filtered
    // picture must not be shown. Turning it on again must not bring back an outdated one either.
    s.adjustments.m_bAutoUpdate = false;
    same("Auto Update off");
    s.adjustments.m_bAutoUpdate = true;
    SetBlurPosition(s, 10);
    same("no filters");
    // Once both sliders are neutral, the cache must let go of its filtered pictures rather than
    // keep memory for them.
    EXPECT_FALSE(cache.filtered);
    EXPECT_FALSE(cache.filterPrefix);
}

// An output of 600 is shown at 1:3, so 600 x 450 becomes 200 x 150 on screen, while the render for
// the file keeps its full size.
TEST(RenderOutput, OnScreenIsReducedByTheDisplayRatio) {
    ImageSession s;
    s.geometry.m_nOutputSize = 600;
    InstallPixels(s, 800, 600);
    ComputeGeometry(s, 100);
    ASSERT_EQ(s.geometry.m_nOutWidth, 600u);
    ASSERT_EQ(s.geometry.m_nOutHeight, 450u);
    const PixelBuffer screen = RenderOutput(s, true).pixels;
    EXPECT_EQ(screen.width, 200u);
    EXPECT_EQ(screen.height, 150u);
    const PixelBuffer file = RenderOutput(s, false).pixels;
    EXPECT_EQ(file.width, 600u);
    EXPECT_EQ(file.height, 450u);
}

TEST(RenderOutput, ASmallerCropIsCutOutBeforeScaling) {
    ImageSession s = Session400x300(Quadrants);
    // Set after the geometry was computed, so that it replaces the crop covering the whole source.
    s.geometry.m_rcCrop = {200, 150, 399, 299};  // the white quadrant
    const PixelBuffer out = RenderOutput(s, false).pixels;
    ASSERT_TRUE(out);
    // If the picture were scaled first and cut afterwards, the interpolation would mix red, green
    // or blue into the edges of the white area. One byte below 255 is enough to fail.
    for (size_t i = 0; i < size_t{out.width} * out.height * 3; ++i)
        ASSERT_EQ(out.data()[i], 255) << i;
}

TEST(RenderOutput, AutoUpdateOffLeavesTheAdjustmentsToTheFile) {
    ImageSession s = Session400x300(Checkerboard);
    s.geometry.m_rcCrop = {0, 0, 399, 299};
    SetBlurPosition(s, 0);  // smoothing 100 %
    s.adjustments.m_bAutoUpdate = false;
    const PixelBuffer screen = RenderOutput(s, true).pixels;
    // The same picture without adjustments is the reference. The screen render must match it
    // exactly, and the render for the file must differ from it, since the smoothing is still
    // applied there.
    ImageSession plain = Session400x300(Checkerboard);
    const PixelBuffer reference = RenderOutput(plain, true).pixels;
    ASSERT_TRUE(screen && reference);
    ASSERT_EQ(screen.width, 200u);  // N = 400 is shown at 1:2
    ASSERT_EQ(screen.size, reference.size);
    EXPECT_EQ(0, std::memcmp(screen.data(), reference.data(), screen.size));
    const PixelBuffer file = RenderOutput(s, false).pixels;
    const PixelBuffer fileReference = RenderOutput(plain, false).pixels;
    ASSERT_EQ(file.size, size_t{400} * 300 * 3);
    // Also what makes the memcmp below stay inside both buffers.
    ASSERT_EQ(file.size, fileReference.size);
    EXPECT_NE(0, std::memcmp(file.data(), fileReference.data(), file.size));
}

TEST(RenderOutput, LightenDoublesAndDarkenHalves) {
    for (const auto& [position, expected] : {std::pair{20, 120}, std::pair{0, 30}}) {
        ImageSession s = Session400x300(Grey);
        SetLightPosition(s, position);
        const PixelBuffer out = RenderOutput(s, false).pixels;
        ASSERT_TRUE(out);
        // The red byte of the centre pixel: row 150, column 200, at 3 x (150 x 400 + 200) =
        // 180600. The tolerance of 1 allows for rounding.
        EXPECT_NEAR(out.data()[3 * (150 * 400 + 200)], expected, 1) << position;
        EXPECT_EQ(s.view.m_strStatus, "Resizing");
    }
}

// No picture is not an error, so a caller has to test the pixels as well; looking at the error
// alone would let an empty buffer through.
TEST(RenderOutput, WithoutASourceGivesNothing) {
    ImageSession s;
    const RenderResult rendered = RenderOutput(s, true);
    EXPECT_FALSE(rendered.pixels);
    EXPECT_FALSE(rendered.error);
}

TEST(SaveOutput, DialogRequestProposesTheTypeOfTheSession) {
    ImageSession s;
    s.files.m_strOutputDir = "/pictures/";
    // The stored type's entry is selected: the first six in place, WebP and AVIF after them;
    // a type without an entry (7, or out of range) selects none.
    const struct {
        int type;
        const char* name;
        int filter;
    } cases[] = {{1, "*.jpg", 1}, {2, "*.png", 2}, {3, "*.png", 3},  {4, "*.bmp", 4},
                 {6, "*.bmp", 6}, {7, "*.bmp", 0}, {8, "*.webp", 7}, {9, "*.avif", 8},
                 {0, "*.jpg", 0}, {12, "*.bmp", 0}};
    // Name and filter are checked apart because they can differ in kind: type 0 still proposes a
    // JPEG name but selects no entry, and type 8 selects entry 7 because type 7 has none.
    for (const auto& [type, name, filter] : cases) {
        s.options.m_nSaveAs = type;
        const SaveDialogRequest request = MakeSaveDialogRequest(s);
        EXPECT_EQ(request.initialFileName, name) << type;
        EXPECT_EQ(request.selectedFilter, filter) << type;
        EXPECT_EQ(request.title, "File to save as");
        EXPECT_EQ(request.initialFolder, "/pictures/");
    }
}

struct TypeCase {
    int type;
    std::string magic;
};

class PreviewSaveTypes : public testing::TestWithParam<TypeCase> {};

// The name preview.out asks for no type, so what is written can come only from m_nSaveAs. The last
// row, 42, is no known type and falls back to JPEG.
TEST_P(PreviewSaveTypes, PreviewSaveWritesTheSessionType) {
    TempFolder folder;
    ImageSession s = Session400x300();
    s.mode.m_bPreviewSaving = true;
    s.options.m_nSaveAs = GetParam().type;
    s.files.m_strOutputFile = folder.File("preview.out");
    ASSERT_FALSE(SaveOutput(s));
    const std::string bytes = ReadBytes(s.files.m_strOutputFile);
    // Guards the fixed offsets 25 and 28 read below.
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(0, GetParam().magic.size()), GetParam().magic);
    if (GetParam().type == kOutputBmp4 || GetParam().type == kOutputBmp8) {
        // In a BMP file the bit count stands at offset 28: 14 bytes of file header, then 14 into
        // the information header. Its low byte is enough for 4 and 8.
        EXPECT_EQ(static_cast<int>(bytes[28]), GetParam().type == kOutputBmp4 ? 4 : 8);
    }
    if (GetParam().type == kOutputPng8) {
        // PNG's colour type follows the signature (8), the chunk's length and name (8), width and
        // height (8) and the bit depth (1), hence offset 25.
        EXPECT_EQ(static_cast<int>(bytes[25]), 3);  // palette
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PreviewSaveTypes,
                         testing::Values(TypeCase{1, "\xFF\xD8"}, TypeCase{2, "\x89PNG"},
                                         TypeCase{3, "\x89PNG"}, TypeCase{4, "BM"},
                                         TypeCase{5, "BM"}, TypeCase{6, "BM"},
                                         TypeCase{7, "GIF89a"}, TypeCase{42, "\xFF\xD8"}));

TEST(SaveOutput, HostedModeWritesJpegAndTheStateLine) {
    TempFolder folder;
    ImageSession s = Session400x300();
    s.mode.m_bStandalone = false;
    // Both the stored type and the name's extension point to BMP here, and neither may count in a
    // hosted save.
    s.options.m_nSaveAs = 4;
    s.files.m_strOutputFile = folder.File("out.bmp");
    s.files.m_strStateFile = folder.File("state.txt");
    ASSERT_FALSE(SaveOutput(s));
    EXPECT_EQ(ReadBytes(s.files.m_strOutputFile).substr(0, 2),
              "\xFF\xD8");  // JPEG whatever SaveAs says
    // The state line gives the crop as left, right, top, bottom, unlike SourceRect, which is left,
    // top, right, bottom. The zoom of 100 and the size of 400 are those set up by Session400x300.
    EXPECT_EQ(ReadBytes(s.files.m_strStateFile), "-r 0 399 0 299 -f -1 -z 100 -s 400 -u 10\n");
}

TEST(SaveOutput, StandaloneTakesTheChosenFileAndType) {
    TempFolder folder;
    ImageSession s = Session400x300();
    s.files.m_strStateFile = folder.File("state.txt");
    EXPECT_FALSE(SavesWithoutDialog(s));
    // A type number can stand in for the filter index only for the first six types, whose entries
    // are in place. WebP, type 8, is entry 7.
    ASSERT_FALSE(SaveOutputAs(s, SaveDialogChoice{folder.File("chosen.jpg"), kOutputBmp24}));
    EXPECT_EQ(ReadBytes(folder.File("chosen.jpg")).substr(0, 2), "BM");  // the filter decides
    EXPECT_EQ(s.options.m_nSaveAs, kOutputBmp24);
    EXPECT_EQ(s.files.m_strOutputFile, folder.File("chosen.jpg"));
    EXPECT_EQ(s.files.m_strOutputDir, folder.path() + "/");
    EXPECT_FALSE(
        std::filesystem::exists(s.files.m_strStateFile));  // no state line through the dialog
}

// The signature of each type a save may write; AVIF is an ISO media file of brand "avif".
bool HasSignatureOfType(const std::string& bytes, int type) {
    // A type without its own case is compared with the JPEG signature, so callers may pass only
    // WebP, AVIF or JPEG. The length checks come first because substr throws when its start lies
    // beyond the end.
    switch (type) {
        case kOutputWebp:
            // RIFF is followed by a four-byte length, which varies with the picture and is
            // skipped.
            return bytes.size() > 12 && bytes.substr(0, 4) == "RIFF" &&
                   bytes.substr(8, 4) == "WEBP";
        case kOutputAvif: return bytes.size() > 12 && bytes.substr(4, 8) == "ftypavif";
        default: return bytes.substr(0, 2) == "\xFF\xD8";
    }
}

// Hosted and batch saves have no dialog: the output's name asks for WebP or AVIF, and every other
// name is written as JPEG whatever m_nSaveAs says.
TEST(SaveOutput, WithoutDialogTheNameAsksForWebpOrAvif) {
    const struct {
        const char* name;
        int type;
    } cases[] = {{"out.webp", kOutputWebp}, {"OUT.WEBP", kOutputWebp}, {"out.avif", kOutputAvif},
                 {"Out.Avif", kOutputAvif}, {"out.png", kOutputJpeg},  {"out.jpg", kOutputJpeg}};
    for (const bool batch : {false, true}) {
        for (const auto& c : cases) {
            TempFolder folder;
            ImageSession s = Session400x300();
            s.mode.m_bStandalone = false;
            s.mode.m_bBatch = batch;
            // A stored type that no row expects, so a save that followed it would fail in each of
            // them.
            s.options.m_nSaveAs = kOutputPng24;
            s.files.m_strOutputFile = folder.File(c.name);
            const Error error = SaveOutput(s);
            ASSERT_FALSE(error) << c.name << ": " << ErrorTexts(error).front();
            EXPECT_TRUE(HasSignatureOfType(ReadBytes(s.files.m_strOutputFile), c.type)) << c.name;
        }
    }
}

// The Save dialog's WebP and AVIF entries, and the preview of those types, write them.
TEST(SaveOutput, WebpAndAvifEntriesOfTheDialogAndPreviewsWriteThoseTypes) {
    // The chosen name ends in .jpg on purpose: the entry must win over the extension.
    for (const auto& [filter, type] : {std::pair{7, kOutputWebp}, std::pair{8, kOutputAvif}}) {
        TempFolder folder;
        ImageSession s = Session400x300();
        const Error error = SaveOutputAs(s, SaveDialogChoice{folder.File("chosen.jpg"), filter});
        ASSERT_FALSE(error) << type << ": " << ErrorTexts(error).front();
        EXPECT_EQ(s.options.m_nSaveAs, type);
        EXPECT_TRUE(HasSignatureOfType(ReadBytes(folder.File("chosen.jpg")), type)) << type;

        // The preview relies on the save before it, which stored the type in m_nSaveAs. Its own
        // name gives no hint of the type.
        s.mode.m_bPreviewSaving = true;
        s.files.m_strOutputFile = folder.File("preview.out");
        ASSERT_FALSE(SaveOutput(s));
        EXPECT_TRUE(HasSignatureOfType(ReadBytes(s.files.m_strOutputFile), type)) << type;
    }
}

TEST(SaveOutput, AWriterFailureIsTheLibrarysErrorAndLeavesTheStateFile) {
    TempFolder folder;
    ImageSession s = Session400x300();
    s.mode.m_bStandalone = false;
    // The folder doesn't exist, so the writer can't create its file. The state file lies in a
    // folder that does exist, so it stays unchanged only if the save stops before writing it.
    s.files.m_strOutputFile = folder.File("missing-folder/out.jpg");
    s.files.m_strStateFile = folder.File("state.txt");
    { std::ofstream(s.files.m_strStateFile) << "earlier\n"; }
    const Error error = SaveOutput(s);
    EXPECT_EQ(ReadBytes(s.files.m_strStateFile),
              "earlier\n");  // no line for an output that is not there
    EXPECT_EQ(error.code(), Error::Code::Library);
    // The library's text for the failure: "Error on file open" or "... write".
    ASSERT_EQ(ErrorTexts(error).size(), 1u);
    // MatchesRegex must match the whole text, so additions before or after the message would fail
    // too.
    EXPECT_THAT(ErrorTexts(error).front(), testing::MatchesRegex("Error on file (open|write)"));

    // The reporter shows it captioned with the program's title.
    testing::internal::CaptureStderr();
    ReportError(s.Title(), error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trimora: " + ErrorTexts(error).front() + "\n");
}

TEST(BatchGeometry, WholePictureReducedToN) {
    ImageSession s;
    InstallPixels(s, 1024, 768);
    // Preparing a batch turns standalone mode off and decimation on and limits the longer side to
    // 256: 768 x 256 / 1024 = 192 for the height.
    PrepareBatchGeometry(s);
    EXPECT_FALSE(s.mode.m_bStandalone);
    EXPECT_TRUE(s.options.m_bDecimate);
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{0, 0, 1024, 768}));
    EXPECT_EQ(s.geometry.m_nOutWidth, 256u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 192u);
}

TEST(BatchGeometry, ASmallPictureIsNotEnlarged) {
    ImageSession s;
    InstallPixels(s, 200, 150);
    PrepareBatchGeometry(s);
    // N itself is lowered from 256 to the picture's longer side, so the sizes derived from it
    // can't exceed the source.
    EXPECT_EQ(s.geometry.m_nOutputSize, 200u);
    EXPECT_EQ(s.geometry.m_nOutWidth, 200u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 150u);
}

TEST(BatchGeometry, AVeryThinPictureStillGivesAPictureToWrite) {
    ImageSession s;
    InstallPixels(s, 2000, 5);
    PrepareBatchGeometry(s);
    EXPECT_EQ(s.geometry.m_nOutWidth, 256u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 1u);  // 5 / 2000 x 256 truncates to 0
    // Rendering checks that the single row is enough to scale to, beyond the sizes being right on
    // paper.
    const PixelBuffer out = RenderOutput(s, false).pixels;
    EXPECT_EQ(out.width, 256u);
    EXPECT_EQ(out.height, 1u);
}

TEST(BatchGeometry, AnotherZoomCentresItsExtent) {
    ImageSession s;
    InstallPixels(s, 1024, 768);
    s.geometry.m_nZoom = 50;
    PrepareBatchGeometry(s);
    // The crop is 563 x 422, centred on (511.5, 383). Zoom 50 is not half of the source, which
    // would be 512 x 384.
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{230, 172, 793, 594}));
}

TEST(UnattendedRuns, BatchWithoutOutputFileWritesFileoutJpgInTheCurrentFolder) {
    TempFolder folder;
    char previous[4096];
    // The current folder belongs to the whole process, so it is remembered and put back for the
    // tests that follow.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    ImageSession s;
    s.options.m_nSaveAs = kOutputBmp8;
    s.mode.m_bBatch = true;
    s.files.m_strStateFile = "state.txt";  // never written by an unattended run
    InstallPixels(s, 640, 480);
    // From here to the last line the checks are EXPECT, so a failure still reaches the chdir back,
    // which also has to happen before the temporary folder is removed.
    EXPECT_FALSE(RunBatch(s));
    EXPECT_EQ(JpegSize(folder.File("fileout.jpg")), (std::pair{256u, 192u}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("state.txt")));
    ASSERT_EQ(chdir(previous), 0);
}

TEST(UnattendedRuns, RestoreReproducesCropSizeAndRotation) {
    TempFolder folder;
    ImageSession s;
    s.mode.m_bBatch = true;
    s.geometry.m_nOutputSize = 512;
    s.adjustments.m_nRotation = 0;
    s.adjustments.m_nRotationDegrees = 90;
    s.geometry.m_rcRestore = {0, 0, 1023, 767};
    s.files.m_strOutputFile = folder.File("restored.jpg");
    InstallPixels(s, 1024, 768);
    EXPECT_FALSE(RunRestore(s));
    EXPECT_EQ(s.geometry.m_rcCrop, (SourceRect{0, 0, 1023, 767}));
    // The longer side of 512 gives 512 x 384 before the turn; rotation code 0 exchanges the sides
    // in the file.
    EXPECT_EQ(JpegSize(s.files.m_strOutputFile), (std::pair{384u, 512u}));
}

TEST(UnattendedRuns, RestoreAppliesTheSmoothSharpenPosition) {
    ImageSession s;
    // The position is set directly, not through SetBlurPosition, so the sharpening switch and
    // amount have to be derived by PrepareRestoreGeometry: 14 gives an amount of 40.
    s.adjustments.m_nBlurPos = 14;
    InstallPixels(s, 64, 48);
    PrepareRestoreGeometry(s);
    EXPECT_TRUE(s.adjustments.m_bSharpen);
    EXPECT_EQ(s.adjustments.m_nSharpenAmount, 40);
    EXPECT_FALSE(s.mode.m_bStandalone);
}

}  // namespace
}  // namespace core
