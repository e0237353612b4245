// The file types of the dialogs and of saves without one: which names the Open dialog's entries
// show (matched case-sensitively, as a file system here does), which entries the Save dialogs
// offer in which order, and which output type a file name asks for.
#include "core/files/file_types.h"
#include "core/session/image_session.h"
#include "platform/file_filter.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <string>
#include <vector>

namespace core {
namespace {

using platform::FileFilterEntry;
using platform::ParseFileFilter;

// Checks the filter strings of the file dialogs and the mapping between list positions, output
// types and file names. ParseFileFilter splits a filter string into entries, each with a name,
// patterns and an index; the helpers look entries up by name, collect their names in order, and
// test a file name against an entry's patterns with fnmatch. A file belongs to an entry as soon as
// one pattern matches. With flags 0 fnmatch distinguishes case, so a filter has to list each
// spelling it wants to show. The remaining tests tie the order of the Save entries to the output
// type constants.
bool Matches(const FileFilterEntry& entry, const std::string& file) {
    for (const std::string& pattern : entry.patterns)
        if (fnmatch(pattern.c_str(), file.c_str(), 0) == 0) return true;
    return false;
}

// Returns a reference into the caller's vector, which must outlive it. A missing name records a
// failure without stopping the test.
const FileFilterEntry& EntryNamed(const std::vector<FileFilterEntry>& entries,
                                  const std::string& name) {
    for (const FileFilterEntry& entry : entries)
        if (entry.name == name) return entry;
    ADD_FAILURE() << "no entry " << name;
    // Static, so that the returned reference stays valid after the function ends.
    static const FileFilterEntry none;
    return none;
}

std::vector<std::string> Names(const std::vector<FileFilterEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const FileFilterEntry& entry : entries) names.push_back(entry.name);
    return names;
}

// The whole list is compared, so a renamed, moved or additional entry fails here.
TEST(OpenDialogFilter, KeepsItsEntriesAndAddsTheNewerFormatsBeforeAllFiles) {
    EXPECT_EQ(
        Names(ParseFileFilter(kOpenDialogFilter)),
        (std::vector<std::string>{
            "Image Files (jpg,bmp,gif,tif,wmf,pcx,png)", "JPG Files (*.JPG)", "BMP Files (*.BMP)",
            "GIF Files (*.GIF)", "TIF Files (*.TIF)", "WMF Files (*.WMF)", "PCX Files (*.PCX)",
            "PNG Files (*.PNG)", "HEIC Files (*.HEIC)", "AVIF Files (*.AVIF)",
            "WebP Files (*.WEBP)", "JPEG XL Files (*.JXL)", "All files (*.*)"}));
}

TEST(OpenDialogFilter, EntriesShowTheUsualSpellingsInEitherCase) {
    const std::vector<FileFilterEntry> entries = ParseFileFilter(kOpenDialogFilter);
    // The hidden names are near misses: "a.jpgx" shows that a pattern must match to the end of the
    // name. The name "a" has no dot, so the pattern "*.*" alone would not show it; the "All files"
    // entry must still do so. The first entry's label names seven types, but it must show HEIC,
    // AVIF, WebP and JPEG XL files too.
    const struct {
        const char* entry;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    } cases[] = {
        {"Image Files (jpg,bmp,gif,tif,wmf,pcx,png)",
         {"photo.JPEG", "scan.tiff", "a.jpg", "a.JPG", "a.jpe", "a.bmp", "a.GIF", "a.TIF", "a.wmf",
          "a.pcx", "a.PNG", "phone.heic", "phone.HEIF", "a.avif", "web.WEBP", "a.jxl"},
         {"notes.txt", "a.jpgx", "movie.mp4", "a"}},
        {"JPG Files (*.JPG)", {"photo.JPEG", "a.jpg", "a.JPE", "a.jpeg"}, {"a.png", "a.jxl"}},
        {"TIF Files (*.TIF)", {"scan.tiff", "a.TIF", "a.TIFF", "a.tif"}, {"a.jpg"}},
        {"HEIC Files (*.HEIC)", {"a.heic", "a.HEIC", "a.heif", "a.HEIF"}, {"a.avif"}},
        {"AVIF Files (*.AVIF)", {"a.avif", "a.AVIF"}, {"a.heic"}},
        {"WebP Files (*.WEBP)", {"a.webp", "a.WEBP"}, {"a.png"}},
        {"JPEG XL Files (*.JXL)", {"a.jxl", "a.JXL"}, {"a.jpg"}},
        {"All files (*.*)", {"a", "photo.JPEG", "x.y.z"}, {}},
    };
    for (const auto& c : cases) {
        const FileFilterEntry& entry = EntryNamed(entries, c.entry);
        for (const std::string& file : c.shown)
            EXPECT_TRUE(Matches(entry, file)) << c.entry << file;
        for (const std::string& file : c.hidden)
            EXPECT_FALSE(Matches(entry, file)) << c.entry << file;
    }
}

// Both Save dialogs: the six classic entries keep their place and text, WebP and AVIF follow, and
// each entry's position leads to the output type written.
TEST(SaveDialogFilters, ListTheClassicTypesThenWebpAndAvif) {
    const std::vector<std::string> names = {"JPG File (*.JPG)",       "24-bit PNG File (*.PNG)",
                                            "8-Bit PNG File (*.PNG)", "24-bit BMP (*.BMP)",
                                            "8-bit BMP (*.BMP)",      "4-bit BMP (*.BMP)",
                                            "WebP File (*.WEBP)",     "AVIF File (*.AVIF)"};
    // Runs parallel to the names above, so a new Save entry needs a line in both lists. Only each
    // entry's first pattern is compared, which makes the lower-case spelling the required first
    // one.
    const std::vector<std::string> lowerPatterns = {"*.jpg", "*.png", "*.png",  "*.bmp",
                                                    "*.bmp", "*.bmp", "*.webp", "*.avif"};
    for (const char* filter : {kSaveDialogFilter, kOneTimeSaveDialogFilter}) {
        const std::vector<FileFilterEntry> entries = ParseFileFilter(filter);
        // Stops the test when the entries differ; otherwise the loop below could read past the end
        // of lowerPatterns.
        ASSERT_EQ(Names(entries), names) << filter;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].patterns.front(), lowerPatterns[i]) << filter;
            // Entry indexes count from 1, vector positions from 0: JPG has index 1 and AVIF index
            // 8.
            EXPECT_EQ(entries[i].index, static_cast<int>(i) + 1);
        }
    }
    // The begin and end come from two separate calls, so ListedOutputTypes must refer to the same
    // storage each time; a container returned by value would give iterators that do not belong
    // together.
    EXPECT_EQ(std::vector<int>(ListedOutputTypes().begin(), ListedOutputTypes().end()),
              (std::vector<int>{kOutputJpeg, kOutputPng24, kOutputPng8, kOutputBmp24, kOutputBmp8,
                                kOutputBmp4, kOutputWebp, kOutputAvif}));
}

TEST(ListedOutputTypes, PositionsAndTypesMapBothWays) {
    // Type 7 exists as a number but is not listed, so the position is not simply the type minus 1:
    // type 6 is at position 5, while type 8 is at 6. Unlisted types give -1.
    const struct {
        int type;
        int position;
    } cases[] = {{1, 0}, {2, 1}, {6, 5}, {7, -1}, {8, 6}, {9, 7}, {0, -1}, {10, -1}, {-3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ListPositionOfOutputType(c.type), c.position) << c.type;
        // Types without a position have no way back, so the reverse lookup is tested for listed
        // ones only.
        if (c.position >= 0) {
            EXPECT_EQ(OutputTypeAtListPosition(c.position), c.type);
        }
    }
    // Positions run from 0 to 7, which makes 8 the first one past the end. The answer 0 cannot be
    // mistaken for a listed type, since type 0 has no position.
    for (const int outside : {-1, 8, 100}) EXPECT_EQ(OutputTypeAtListPosition(outside), 0);
}

TEST(OutputTypeForName, WebpAndAvifByTheirEndingEverythingElseJpeg) {
    // The ending counts with its dot and in any case: "webp" and "smallwebp" have no dot, and
    // ".webp.jpg" ends in another type, so they give JPEG. PNG and BMP names give JPEG as well,
    // although the Save dialogs list those types.
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"small.webp", kOutputWebp},  {"SMALL.WEBP", kOutputWebp}, {"/a b/Small.WebP", kOutputWebp},
        {"small.avif", kOutputAvif},  {"small.AVIF", kOutputAvif}, {"x.aViF", kOutputAvif},
        {"small.jpg", kOutputJpeg},   {"small.png", kOutputJpeg},  {"small.bmp", kOutputJpeg},
        {"small.heic", kOutputJpeg},  {"webp", kOutputJpeg},       {".webp.jpg", kOutputJpeg},
        {"small.webpx", kOutputJpeg}, {"smallwebp", kOutputJpeg},  {"", kOutputJpeg},
        {"fileout.jpg", kOutputJpeg},
    };
    for (const auto& c : cases) EXPECT_EQ(OutputTypeForName(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace core
