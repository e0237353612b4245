// The Preview command's core: the window's size, scroll ranges, steps and drawing offsets as
// tables, and the preview file with its state line and its deletion on small generated outputs.
#include "core/pipeline/preview.h"
#include "core/pipeline/preview_scroll.h"

#include "core/files/saving.h"
#include "core/geometry/geometry.h"
#include "core/pipeline/output_pipeline.h"
#include "core_test_support.h"
#include "imaging_library_handle.hpp"
#include "support/geometry_on_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace core {
namespace {

using geometry_on_session::ComputeGeometry;

using testing_support::InstallPixels;
using testing_support::ReadBytes;
using testing_support::TempFolder;

// A 1024 x 768 screen with 16-pixel scroll bars.
constexpr PreviewScreen kScreen{1024, 768, 16, 16};

// Checks the Preview command from window layout down to files and pixels. Sizes, scroll ranges,
// steps and drawing offsets are compared with plain number tables, the first two against one fixed
// screen. The file tests build a small session over a temporary folder, save a preview through it
// and then inspect both the disk and the session. That session carries the state between calls: a
// save records the path without its extension and a written flag, and the flag decides whether
// removal deletes anything. The last test renders the preview before saving the same session, so
// the two can be compared byte for byte.
TEST(PreviewExtension, FollowsTheOutputType) {
    const struct {
        int type;
        const char* extension;
    } cases[] = {{1, ".JPG"}, {2, ".PNG"}, {3, ".PNG"},  {4, ".BMP"},  {5, ".BMP"},  {6, ".BMP"},
                 {7, ".BMP"}, {0, ".JPG"}, {-1, ".JPG"}, {8, ".WEBP"}, {9, ".AVIF"}, {10, ".BMP"}};
    for (const auto& c : cases) EXPECT_EQ(PreviewExtension(c.type), c.extension) << c.type;
}

// Each side is the picture plus 35 pixels, capped at the screen side less 21, and half of the
// remaining screen, rounded down, goes in front of it. A 200 x 150 picture gives 235 x 185 at
// (1024 - 235) / 2 = 394 and (768 - 185) / 2 = 291. The sides are capped independently: 2000 x 100
// takes the full width of 1003 but keeps a height of 135.
TEST(PreviewWindow, FitsThePictureWithinTheScreenAndCentresIt) {
    const struct {
        const char* name;
        int imageWidth, imageHeight;
        // Left, top, width, height. The last two rows pin the cap from both sides: 967 + 35 = 1002
        // is still below it, 968 + 35 = 1003 meets it.
        PreviewPlacement expected;
    } cases[] = {
        {"small: picture + bar + 19", 200, 150, {394, 291, 235, 185}},
        {"large: screen less 21", 2000, 1500, {10, 10, 1003, 747}},
        {"wide only", 2000, 100, {10, 316, 1003, 135}},
        {"one pixel below the limit", 967, 100, {11, 316, 1002, 135}},
        {"exactly the limit", 968, 100, {10, 316, 1003, 135}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewWindowPlacement(kScreen, c.imageWidth, c.imageHeight), c.expected)
            << c.name;
}

// A range is the picture's overflow past the client plus 15, a bar less one pixel: 2000 - 999 + 15
// = 1016. With the bars already shown, a client width of 983 first counts as 998, which gives
// 1017. The 15 is added only once the picture overflows in some direction, so an exact fit stays
// at 0, while a height of 125 in a client of 131 gets 125 - 131 + 15 = 9 because the width
// overflows.
TEST(PreviewWindow, ScrollRangesLeaveRoomForTheOtherBar) {
    const struct {
        const char* name;
        int clientWidth, clientHeight;
        bool hBar, vBar;
        int imageWidth, imageHeight;
        // The vertical maximum comes first, then the horizontal one.
        PreviewScrollRanges expected;
    } cases[] = {
        {"small picture: no bars", 231, 181, false, false, 200, 150, {0, 0}},
        {"picture as large as the client", 999, 743, false, false, 999, 743, {0, 0}},
        {"large picture, no bar shown yet", 999, 743, false, false, 2000, 1500, {772, 1016}},
        // With both bars shown the client is grown by a bar less one pixel each way.
        {"large picture, both bars shown", 983, 727, true, true, 2000, 1500, {773, 1017}},
        {"wide picture: no vertical range", 999, 131, false, false, 2000, 100, {0, 1016}},
        {"wide picture hidden by the horizontal bar", 999, 131, false, false, 2000, 125, {9, 1016}},
        {"tall picture", 135, 743, false, false, 100, 1500, {772, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputePreviewScrollRanges(kScreen, c.clientWidth, c.clientHeight, c.hBar, c.vBar,
                                             c.imageWidth, c.imageHeight),
                  c.expected)
            << c.name;
}

// A line moves a quarter of the client but at least 1, a page moves the whole client, and the
// result is held between 0 and the maximum. Paging down from 900 by 400 would reach 1300 and stops
// at 1016.
TEST(PreviewWindow, ScrollStepsAreClampedToTheRange) {
    using enum PreviewScroll;
    const struct {
        const char* name;
        PreviewScroll request;
        // The thumb counts only for ThumbPosition; the other rows pass 0.
        int extent, position, maximum, thumb;
        int expected;
    } cases[] = {
        {"line is a quarter of the client", LineDown, 400, 0, 1016, 0, 100},
        {"line up stops at 0", LineUp, 400, 50, 1016, 0, 0},
        {"line of a tiny client is 1", LineDown, 3, 7, 1016, 0, 8},
        {"page is the client", PageUp, 400, 500, 1016, 0, 100},
        {"page down stops at the end", PageDown, 400, 900, 1016, 0, 1016},
        {"thumb position", ThumbPosition, 400, 10, 1016, 700, 700},
        {"thumb beyond the end", ThumbPosition, 400, 10, 1016, 5000, 1016},
        {"other requests do nothing", Other, 400, 123, 1016, 0, 123},
        {"no range: nothing moves", LineDown, 400, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewScrollPosition(c.request, c.extent, c.position, c.maximum, c.thumb),
                  c.expected)
            << c.name;
}

// A smaller picture is inset by half the spare room, (235 - 200) / 2 = 17 after rounding down; a
// larger one is shifted back by the scroll position.
TEST(PreviewWindow, SmallPicturesAreCentredLargeOnesScrolled) {
    EXPECT_EQ(PreviewDrawOffset(235, 200, 0), 17);
    EXPECT_EQ(PreviewDrawOffset(235, 200, 40), 17);  // a stray position does not move it
    EXPECT_EQ(PreviewDrawOffset(999, 2000, 300), -300);
    EXPECT_EQ(PreviewDrawOffset(999, 999, 0), 0);
}

// A 64 x 48 standalone session with a 64 x 48 output, its output file and a state file named.
ImageSession PreviewSession(const TempFolder& folder) {
    ImageSession s;
    s.geometry.m_nOutputSize = 64;
    InstallPixels(s, 64, 48);
    // Comes after the output size and the pixels are set, since the output dimensions follow from
    // both.
    ComputeGeometry(s, 100);
    s.files.m_strOutputFile = folder.File("kept.jpg");
    s.files.m_strStateFile = folder.File("state.txt");
    return s;
}

TEST(PreviewFile, IsWrittenInTheChosenTypeAndLeavesTheOutputFile) {
    TempFolder folder;
    const std::string dir = folder.path() + "/";
    const struct {
        int type;
        const char* name;
        const char* signature;
    } cases[] = {{3, "VexaPreview.PNG", "\x89PNG"},
                 {7, "VexaPreview.BMP", "GIF89a"},  // the indexed type keeps the BMP name
                 {6, "VexaPreview.BMP", "BM"},
                 {1, "VexaPreview.JPG", "\xFF\xD8"}};
    for (const auto& c : cases) {
        // A fresh session per case, so flags set by an earlier save cannot satisfy the checks
        // below.
        ImageSession s = PreviewSession(folder);
        s.options.m_nSaveAs = c.type;
        const PreviewFile file = SavePreviewFile(s, dir);
        EXPECT_FALSE(file.error) << c.type;
        EXPECT_EQ(file.path, dir + c.name);
        // A prefix test: rfind limited to position 0 returns 0 only when the file starts with the
        // signature. Type 6 reuses the name type 7 just wrote, so its BM also proves the old
        // content was replaced.
        EXPECT_EQ(ReadBytes(file.path).rfind(c.signature, 0), 0u) << c.type;
        EXPECT_EQ(s.files.m_strPreviewBase, dir + "VexaPreview");
        EXPECT_TRUE(s.files.m_bPreviewWritten);
        EXPECT_FALSE(s.mode.m_bPreviewSaving);
        // The preview must not redirect a later save, so the output name and type are as they were
        // before.
        EXPECT_EQ(s.files.m_strOutputFile, folder.File("kept.jpg"));
        EXPECT_EQ(s.options.m_nSaveAs, c.type);
    }
}

TEST(PreviewFile, WritesTheStateLineOnlyInAnInteractiveRun) {
    TempFolder folder;
    ImageSession s = PreviewSession(folder);
    s.geometry.m_rcCrop = {0, 0, 63, 47};
    ASSERT_FALSE(SavePreviewFile(s, folder.path() + "/").error);
    // The crop is written as left, right, top, bottom, unlike the field's left, top, right,
    // bottom.
    EXPECT_EQ(ReadBytes(s.files.m_strStateFile), "-r 0 63 0 47 -f -1 -z 100 -s 64 -u 10\n");

    ImageSession batch = PreviewSession(folder);
    // Needs its own name, because the interactive save above has already created state.txt.
    batch.files.m_strStateFile = folder.File("batch-state.txt");
    batch.mode.m_bBatch = true;
    ASSERT_FALSE(SavePreviewFile(batch, folder.path() + "/").error);
    EXPECT_FALSE(std::filesystem::exists(batch.files.m_strStateFile));
}

// A preview that cannot be written reports the library's error and writes no state line; the
// file is still remembered for deletion.
TEST(PreviewFile, AFailedWriteLeavesTheStateFileAlone) {
    TempFolder folder;
    ImageSession s = PreviewSession(folder);
    const PreviewFile file = SavePreviewFile(s, folder.path() + "/missing/");
    EXPECT_TRUE(file.error);
    EXPECT_EQ(file.error.code(), Error::Code::Library);
    EXPECT_FALSE(std::filesystem::exists(s.files.m_strStateFile));
    EXPECT_TRUE(s.files.m_bPreviewWritten);
    EXPECT_EQ(s.files.m_strOutputFile, folder.File("kept.jpg"));
}

TEST(PreviewFile, RemovalDeletesEveryTypeAndNothingElse) {
    TempFolder folder;
    const std::string dir = folder.path() + "/";
    ImageSession s = PreviewSession(folder);
    // One session writes all three extensions, yet it remembers only the shared base path, so
    // removal cannot rely on the last type chosen.
    for (int type : {1, 2, 4}) {
        s.options.m_nSaveAs = type;
        ASSERT_FALSE(SavePreviewFile(s, dir).error);
    }
    std::ofstream(folder.File("VexaPreview.txt")) << "not a preview";
    for (const char* name : {"VexaPreview.JPG", "VexaPreview.PNG", "VexaPreview.BMP"})
        ASSERT_TRUE(std::filesystem::exists(dir + name)) << name;

    ImageSession other = PreviewSession(folder);  // never previewed: removes nothing
    // The base path alone must not trigger a deletion; the written flag is still unset here.
    other.files.m_strPreviewBase = dir + "VexaPreview";
    RemovePreviewFiles(other);
    EXPECT_TRUE(std::filesystem::exists(dir + "VexaPreview.JPG"));

    RemovePreviewFiles(s);
    for (const char* name : {"VexaPreview.JPG", "VexaPreview.PNG", "VexaPreview.BMP"})
        EXPECT_FALSE(std::filesystem::exists(dir + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(folder.File("VexaPreview.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("state.txt")));
    RemovePreviewFiles(s);  // a second time: the missing files are ignored
}

// The Preview window shows what a save writes: every adjustment, even with Auto Update off,
// and the turned size. The preview is compared with the 24-bit BMP a save then writes.
TEST(PreviewImage, IsTheFullSizeRenditionASaveWrites) {
    TempFolder folder;
    ImageSession s = PreviewSession(folder);
    s.adjustments.m_bAutoUpdate = false;
    s.adjustments.m_bSharpen = true;
    s.adjustments.m_nSharpenAmount = 80;
    s.adjustments.m_nBlurPos = 18;
    // 0 is one quarter turn, not "none" (that is -1), hence the 48 x 64 result from a 64 x 48
    // output.
    s.adjustments.m_nRotation = 0;
    ASSERT_FALSE(RenderPreviewImage(s));
    ASSERT_TRUE(s.view.m_pPreviewImage);
    EXPECT_EQ(s.view.m_pPreviewImage.width, 48u);
    EXPECT_EQ(s.view.m_pPreviewImage.height, 64u);
    EXPECT_FALSE(s.mode.m_bPreviewSaving);
    const size_t bytes = size_t{48} * 64 * 3;
    // Copied out before the save, so nothing the save does to the session can alter the expected
    // bytes.
    const std::string preview(reinterpret_cast<const char*>(s.view.m_pPreviewImage.data()), bytes);

    const std::string file = folder.File("saved.bmp");
    ASSERT_FALSE(SaveOutputAs(s, {file, 4}));  // the filter's fourth entry: 24-bit BMP
    unsigned w = 0, h = 0;
    const imgdll::OwnedHandle saved(ImgReadBmp(file.c_str(), &w, &h));
    ASSERT_TRUE(saved);
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(48u, 64u));
    const imgdll::HandleLock savedPixels = saved.Lock();
    // Must hold before the comparison, which reads that many bytes from the locked pixels.
    ASSERT_GE(savedPixels.size(), bytes);
    EXPECT_EQ(preview, std::string(reinterpret_cast<const char*>(savedPixels.data()), bytes));

    // The window's own rendition differs: the on-screen view is not what a save writes.
    const RenderResult onScreen = RenderOutput(s, true);
    ASSERT_TRUE(onScreen.pixels);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(onScreen.pixels.data()), bytes), preview);
}

}  // namespace
}  // namespace core
