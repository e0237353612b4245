// The next save worked out ahead of it: its type, its size encoded in memory (which must be the
// size of the file the save then writes), when two sessions save the same file, and work on a
// worker's copy of the session brought back.
#include "core/files/saving.h"

#include "core/files/file_types.h"
#include "core/pipeline/preview.h"
#include "core/session/worker_copy.h"
#include "core_test_support.h"
#include "support/geometry_on_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace core {
namespace {

using geometry_on_session::ComputeGeometry;
using testing_support::InstallPixels;
using testing_support::TempFolder;

// Smooth shading with a fine texture, so that quality and type change the size.
void Textured(unsigned x, unsigned y, uint8_t* rgb) {
    // The red and green sums stay inside a byte, so the casts lose only the fraction: red runs
    // from 20 to 80 + 60 + 22 = 162, green from 40 to 156. A negative double cast to uint8_t would
    // be undefined.
    rgb[0] = static_cast<uint8_t>(80 + 60 * std::sin(x * 0.05) + (x * 7 + y * 13) % 23);
    rgb[1] = static_cast<uint8_t>(90 + 50 * std::cos(y * 0.04) + (x * 5 + y * 3) % 17);
    rgb[2] = static_cast<uint8_t>((x + y) / 3 % 256);
}

// The output size is set and the pixels installed before ComputeGeometry, which works from both:
// 320 x 240 with 160 at zoom 100 gives a 160 x 120 output.
ImageSession SessionWithPicture(unsigned outputSize = 160) {
    ImageSession s;
    s.geometry.m_nOutputSize = outputSize;
    InstallPixels(s, 320, 240, Textured);
    ComputeGeometry(s, 100);
    return s;
}

// The dialog's filters count from 1 and list positions from 0. A type without an entry has
// position -1 and so gives 0, which selects no filter.
int FilterIndexOf(int type) { return ListPositionOfOutputType(type) + 1; }

// Each pair of type and limit is measured on a copy and then really saved from the session itself.
// The two must agree on the byte count, or on the error code when the save is refused.
TEST(NextSave, ItsMeasuredSizeIsTheSizeOfTheFileTheSaveWrites) {
    TempFolder folder;
    const int types[] = {kOutputJpeg, kOutputPng24, kOutputPng8, kOutputBmp24,
                         kOutputBmp8, kOutputBmp4,  kOutputWebp, kOutputAvif};
    // No limit, a limit the quality asked for meets, one that lowers it, one that shrinks.
    const uint64_t limits[] = {0, 4 << 20, 9000, 3000};
    for (const int type : types) {
        for (const uint64_t limit : limits) {
            ImageSession s = SessionWithPicture();
            s.options.m_nSaveAs = type;
            s.options.maxFileBytesForRun = limit;
            // Code 0 is a quarter turn; with the sharpening below, the measurement has to go
            // through the same picture steps as the save, not just the same encoder.
            s.adjustments.m_nRotation = 0;
            s.adjustments.m_bSharpen = true;
            s.adjustments.m_nSharpenAmount = 40;
            ASSERT_EQ(NextSaveType(s), type);
            // The copy is taken before the save, because SaveOutputAs writes the chosen name and
            // type back into the session it is given.
            ImageSession copy = CopyForWorker(s);
            const NextSaveSize measured = MeasureNextSave(copy);
            // This holds on later rounds only because each round removes its file at the end.
            EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "measuring wrote a file";

            // The name has no extension, so the type can come only from the filter index passed
            // with it.
            const std::string file = folder.File("out" + std::to_string(type));
            const Error saved = SaveOutputAs(s, {file, FilterIndexOf(type)});
            const std::string what =
                "type " + std::to_string(type) + ", limit " + std::to_string(limit);
            EXPECT_EQ(measured.error.code(), saved.code()) << what;
            // An Error converts to true on failure, so this branch is the successful save.
            if (!saved) {
                ASSERT_TRUE(measured.bytes) << what;
                EXPECT_EQ(*measured.bytes, std::filesystem::file_size(file)) << what;
            } else {
                EXPECT_FALSE(measured.bytes) << what;
            }
            // After a refused save there may be no file; remove then just returns false.
            std::filesystem::remove(file);
        }
    }
}

// The stored type is 8-bit PNG in each row, so a result other than that shows that the program or
// the output name decided. The last row is named x.jpg, which would give JPEG if the hosted rule
// were applied before the preview rule.
TEST(NextSave, TypeFollowsTheSaveThatComesNext) {
    const struct {
        const char* name;
        bool standalone;
        bool previewSaving;
        const Program* program;
        const char* outputFile;
        int expected;
    } cases[] = {
        {"the Save dialog opens on the stored type", true, false, &kTrimora, "", kOutputPng8},
        {"a program that remembers nothing: JPEG", true, false, &kTessaly, "", kOutputJpeg},
        {"hosted: the output file's name", false, false, &kTrimora, "x.webp", kOutputWebp},
        {"hosted: any other name is JPEG", false, false, &kTrimora, "x.png", kOutputJpeg},
        {"hosted without a name: fileout.jpg", false, false, &kTrimora, "", kOutputJpeg},
        {"a preview: the stored type", false, true, &kTrimora, "x.jpg", kOutputPng8},
    };
    for (const auto& c : cases) {
        ImageSession s;
        s.program = c.program;
        s.mode.m_bStandalone = c.standalone;
        s.mode.m_bPreviewSaving = c.previewSaving;
        s.files.m_strOutputFile = c.outputFile;
        s.options.m_nSaveAs = kOutputPng8;
        EXPECT_EQ(NextSaveType(s), c.expected) << c.name;
    }
}

TEST(NextSave, NothingToMeasureWithoutASourceOrForTheFileOnlyType) {
    ImageSession empty;
    EXPECT_FALSE(MeasureNextSave(empty).bytes);
    // A preview save writes the stored type, here one that only its file writer makes.
    ImageSession s = SessionWithPicture();
    // Without this flag the session is standalone and the type would go through the Save dialog,
    // which has no entry for this one.
    s.mode.m_bPreviewSaving = true;
    s.options.m_nSaveAs = kOutputIndexedTransparent;
    const NextSaveSize size = MeasureNextSave(s);
    EXPECT_FALSE(size.bytes);
    // No size and no error together mean that the size can't be told in advance, which callers
    // must keep apart from a failed encoding.
    EXPECT_FALSE(size.error);
}

TEST(NextSave, SameNextSaveSeesEveryChangeThatAltersTheFile) {
    const ImageSession s = SessionWithPicture();
    EXPECT_TRUE(SameNextSave(s, CopyForWorker(s)));
    // The Save dialog asks for the name: the last one saved does not change the next file.
    ImageSession named = CopyForWorker(s);
    // In a hosted session this name would make the next save WebP; in a standalone one it must be
    // ignored.
    named.files.m_strOutputFile = "earlier.webp";
    EXPECT_TRUE(SameNextSave(s, named));
    const struct {
        const char* name;
        void (*change)(ImageSession&);
    } changes[] = {
        {"quality", [](ImageSession& c) { c.options.m_nQuality = 60; }},
        {"type", [](ImageSession& c) { c.options.m_nSaveAs = kOutputPng24; }},
        {"limit", [](ImageSession& c) { c.options.maxFileBytesForRun = 5000; }},
        {"size", [](ImageSession& c) { c.geometry.m_nOutputSize = 100; }},
        {"crop", [](ImageSession& c) { c.geometry.m_rcCrop.left += 1; }},
        {"rotation", [](ImageSession& c) { c.adjustments.m_nRotation = 1; }},
        {"sharpening", [](ImageSession& c) { c.adjustments.m_nSharpenAmount = 20; }},
        {"hosted output name",
         [](ImageSession& c) {
             // Both lines are needed: while the copy is standalone its output name has no say, as
             // checked above.
             c.mode.m_bStandalone = false;
             c.files.m_strOutputFile = "a.webp";
         }},
        {"picture information",
         [](ImageSession& c) {
             c.source.pictureInfo = {1, 2};
         }},
        {"another source", [](ImageSession& c) { InstallPixels(c, 320, 240, Textured); }},
    };
    // Each row starts from a new copy, so one change can't hide behind another. The last row
    // installs the same pixels again, and even that must count as a different source.
    for (const auto& c : changes) {
        ImageSession changed = CopyForWorker(s);
        c.change(changed);
        EXPECT_FALSE(SameNextSave(s, changed)) << c.name;
    }
}

TEST(WorkerCopy, WorkOnTheCopyLeavesTheSessionUntilItIsTakenBack) {
    TempFolder folder;
    ImageSession s = SessionWithPicture();
    const uint8_t* source = s.source.m_pSource.data();
    {
        // The inner block ends the copy's life before the last checks, so that they show its
        // destruction leaves the borrowed pixels alone.
        ImageSession copy = CopyForWorker(s);
        EXPECT_EQ(copy.source.m_pSource.data(), source);  // borrowed, not copied
        ASSERT_FALSE(RenderPreviewImage(copy));
        const std::string file = folder.File("saved.png");
        ASSERT_FALSE(SaveOutputAs(copy, {file, FilterIndexOf(kOutputPng24)}));
        // The copy has been rendered and saved by now, yet the session still has no output name,
        // no preview image and its JPEG type.
        EXPECT_TRUE(s.files.m_strOutputFile.empty());
        EXPECT_EQ(s.options.m_nSaveAs, kOutputJpeg);
        EXPECT_FALSE(s.view.m_pPreviewImage);

        // The copy is moved from here and not read again; the name, type, last save and preview
        // must all arrive in the session.
        TakeBackWork(s, std::move(copy));
        EXPECT_EQ(s.files.m_strOutputFile, file);
        EXPECT_EQ(s.options.m_nSaveAs, kOutputPng24);
        EXPECT_EQ(s.lastSave.width, 160u);
        EXPECT_TRUE(s.view.m_pPreviewImage);
    }
    // The copy has gone; the source it borrowed is still the session's.
    EXPECT_EQ(s.source.m_pSource.data(), source);
    // Reading a pixel goes further than comparing pointers: the memory must still hold the
    // picture. At (0, 0) the red value is 80 + 60 x 0 + 0 = 80.
    uint8_t first[3];
    Textured(0, 0, first);
    EXPECT_EQ(s.source.m_pSource.data()[0], first[0]);
}

}  // namespace
}  // namespace core
