// ImgWriteIndexedTransparent: GIF89a files read back by giflib itself (screen, 256-entry table,
// indices, the transparency of the first palette entry equal to the colour) and by ImgReadGif;
// the failure contract.
#include "codec_test_support.h"
#include "gif_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace codec_test;

std::vector<ImgPaletteEntry> GreyPalette() {
    std::vector<ImgPaletteEntry> palette(IMG_PALETTE_ENTRIES);
    for (int i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
        const auto level = static_cast<uint8_t>(i);
        palette[i] = {level, level, level, 0};
    }
    return palette;
}

std::vector<uint8_t> CountingIndices(unsigned width, unsigned height) {
    std::vector<uint8_t> indices(size_t{width} * height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 13 % 256);
    return indices;
}

TEST(GifWriter, RoundTripsWithTheFirstMatchingEntryTransparent) {
    auto palette = GreyPalette();
    // Entries 7 and 9 both hold the transparent colour; the first one is marked.
    palette[7] = {250, 10, 20, 0};
    palette[9] = {250, 10, 20, 0};
    const auto indices = CountingIndices(50, 30);
    ScratchDir dir;
    const auto file = dir.File("out.gif");
    ASSERT_NE(ImgWriteIndexedTransparent(file.string().c_str(), indices.data(), 50, 30,
                                         IMG_RGB(250, 10, 20), -1, palette.data()),
              0)
        << ImgGetLastError();
    const auto bytes = FileBytes(file);
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    const auto facts = ReadGifFacts(file.string());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->screenWidth, 50);
    EXPECT_EQ(facts->screenHeight, 30);
    EXPECT_EQ(facts->imageCount, 1);
    EXPECT_EQ(facts->firstWidth, 50);
    EXPECT_EQ(facts->firstHeight, 30);
    ASSERT_EQ(facts->globalColourCount, 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(facts->globalColours[i].Red, palette[i].red) << i;
        EXPECT_EQ(facts->globalColours[i].Green, palette[i].green) << i;
        EXPECT_EQ(facts->globalColours[i].Blue, palette[i].blue) << i;
    }
    EXPECT_EQ(facts->firstIndices, indices);
    EXPECT_TRUE(facts->hasControlExtension);
    EXPECT_EQ(facts->transparentIndex, 7);

    // The library's own reader gives the colour back as the file's colour.
    unsigned width = 0, height = 0;
    ImgColorRef colour = 0;
    const imgdll::OwnedHandle pixels(ImgReadGif(file.string().c_str(), &width, &height, &colour));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(colour, IMG_RGB(250, 10, 20));
    if (ToolInstalled("identify")) {
        EXPECT_TRUE(ToolAccepts("identify '" + file.string() + "'"));
    }
}

TEST(GifWriter, NoEntryOfTheColourMeansNoTransparency) {
    const auto palette = GreyPalette();
    const auto indices = CountingIndices(8, 8);
    ScratchDir dir;
    const auto file = dir.File("out.gif");
    ASSERT_NE(ImgWriteIndexedTransparent(file.string().c_str(), indices.data(), 8, 8,
                                         IMG_RGB(1, 2, 3), -1, palette.data()),
              0);
    const auto facts = ReadGifFacts(file.string());
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->hasControlExtension);
    EXPECT_EQ(facts->transparentIndex, -1);
    EXPECT_EQ(facts->firstIndices, indices);
}

// COLORREF holds red in the low byte: a colour that matches only with red and blue exchanged
// is not the transparent one.
TEST(GifWriter, TransparentColourIsReadAsColorref) {
    auto palette = GreyPalette();
    palette[5] = {0, 0, 200, 0};  // blue
    palette[6] = {200, 0, 0, 0};  // red
    const auto indices = CountingIndices(4, 4);
    ScratchDir dir;
    const auto file = dir.File("out.gif");
    ASSERT_NE(ImgWriteIndexedTransparent(file.string().c_str(), indices.data(), 4, 4,
                                         IMG_RGB(200, 0, 0), -1, palette.data()),
              0);
    const auto facts = ReadGifFacts(file.string());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->transparentIndex, 6);
}

TEST(GifWriterFailures, BadArgumentsGiveCode5) {
    const auto palette = GreyPalette();
    const auto indices = CountingIndices(4, 4);
    ScratchDir dir;
    const std::string file = dir.File("out.gif").string();
    EXPECT_EQ(ImgWriteIndexedTransparent(file.c_str(), indices.data(), 4, 4, 0, -1, nullptr), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgWriteIndexedTransparent(file.c_str(), nullptr, 4, 4, 0, -1, palette.data()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // GIF sides are 16-bit.
    EXPECT_EQ(
        ImgWriteIndexedTransparent(file.c_str(), indices.data(), 70000, 1, 0, -1, palette.data()),
        0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(GifWriterFailures, FailedWriteLeavesNothingBehind) {
    const auto palette = GreyPalette();
    const auto indices = CountingIndices(64, 300);
    auto write = [&](const char* file) {
        return ImgWriteIndexedTransparent(file, indices.data(), 64, 300, IMG_RGB(9, 9, 9), -1,
                                          palette.data());
    };
    ExpectCancelledWriteKeepsOldFile(write);
    ExpectUnwritablePlaceFails(write);
}

TEST(GifWriterProgress, ReportsEveryRow) {
    const auto palette = GreyPalette();
    const auto indices = CountingIndices(8, 250);
    ScratchDir dir;
    ProgressProbe probe;
    ASSERT_NE(ImgWriteIndexedTransparent(dir.File("out.gif").string().c_str(), indices.data(), 8,
                                         250, 0, -1, palette.data()),
              0);
    EXPECT_GT(ProgressProbe::calls, 5u);
    EXPECT_EQ(ProgressProbe::lastDone, 250u);
}

}  // namespace
