// ImgWritePng24 and ImgWritePng8: files read back by libpng itself (and pngcheck when it is
// installed): size, colour type, bit depth, palette entries, pixels; the failure contract.
#include "codec_test_support.h"
#include "png_test_support.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace codec_test;

std::vector<uint8_t> RawRowsJoined(const RawPng& png) {
    std::vector<uint8_t> joined;
    for (const auto& row : png.rows) joined.insert(joined.end(), row.begin(), row.end());
    return joined;
}

TEST(PngWriter24, RoundTripsExactly) {
    const auto picture = GradientPicture(77, 31);
    ScratchDir dir;
    const auto file = dir.File("out.png");
    ASSERT_NE(ImgWritePng24(file.string().c_str(), picture.data(), 77, 31, 0, 0), 0);
    const auto png = ReadRawPng(file.string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 77u);
    EXPECT_EQ(png->height, 31u);
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png->interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(RawRowsJoined(*png), picture);
    if (ToolInstalled("pngcheck")) {
        EXPECT_TRUE(ToolAccepts("pngcheck -q '" + file.string() + "'"));
    }
}

std::vector<ImgPaletteEntry> TestPalette() {
    std::vector<ImgPaletteEntry> palette(IMG_PALETTE_ENTRIES);
    for (int i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 7), 0};
    }
    return palette;
}

class PngWriter8Colours : public ::testing::TestWithParam<int> {};

// The palette holds exactly `colours` entries, the file is 8-bit palette, indices survive.
TEST_P(PngWriter8Colours, RoundTripsWithExactlyThePaletteGiven) {
    const int colours = GetParam();
    const auto palette = TestPalette();
    std::vector<uint8_t> indices(40 * 9);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % colours);
    ScratchDir dir;
    const auto file = dir.File("out.png");
    ASSERT_NE(
        ImgWritePng8(file.string().c_str(), indices.data(), 40, 9, colours, palette.data(), 0, 0),
        0)
        << ImgGetLastError();
    const auto png = ReadRawPng(file.string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 40u);
    EXPECT_EQ(png->height, 9u);
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png->palette.size(), static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        EXPECT_EQ(png->palette[i].red, palette[i].red);
        EXPECT_EQ(png->palette[i].green, palette[i].green);
        EXPECT_EQ(png->palette[i].blue, palette[i].blue);
    }
    EXPECT_EQ(RawRowsJoined(*png), indices);
    if (ToolInstalled("pngcheck")) {
        EXPECT_TRUE(ToolAccepts("pngcheck -q '" + file.string() + "'"));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, PngWriter8Colours, ::testing::Values(1, 2, 16, 17, 256));

TEST(PngWriter8, BadColourCountsAndIndicesGiveCode5) {
    const auto palette = TestPalette();
    std::vector<uint8_t> indices(16, 3);
    ScratchDir dir;
    const std::string file = dir.File("out.png").string();
    for (int colours : {0, -1, 257}) {
        EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, colours, palette.data(), 0, 0),
                  0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM) << colours;
    }
    // Index 3 with a 3-colour palette would make an invalid file.
    EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, 3, palette.data(), 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, 16, nullptr, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(PngWriterFailures, BadArgumentsGiveCode5) {
    const auto picture = GradientPicture(4, 4);
    ScratchDir dir;
    const std::string file = dir.File("out.png").string();
    EXPECT_EQ(ImgWritePng24(file.c_str(), nullptr, 4, 4, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgWritePng24(file.c_str(), picture.data(), 4, 0, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(PngWriterFailures, FailedWriteLeavesNothingBehind) {
    const auto picture = GradientPicture(64, 300);
    std::vector<uint8_t> indices(64 * 300, 1);
    const auto palette = TestPalette();
    ExpectCancelledWriteKeepsOldFile(
        [&](const char* file) { return ImgWritePng24(file, picture.data(), 64, 300, 0, 0); });
    ExpectUnwritablePlaceFails(
        [&](const char* file) { return ImgWritePng24(file, picture.data(), 64, 300, 0, 0); });
    ExpectCancelledWriteKeepsOldFile([&](const char* file) {
        return ImgWritePng8(file, indices.data(), 64, 300, 256, palette.data(), 0, 0);
    });
}

TEST(PngWriterProgress, ReportsEveryRow) {
    const auto picture = GradientPicture(8, 250);
    ScratchDir dir;
    ProgressProbe probe;
    ASSERT_NE(ImgWritePng24(dir.File("out.png").string().c_str(), picture.data(), 8, 250, 0, 0), 0);
    EXPECT_GT(ProgressProbe::calls, 5u);
    EXPECT_EQ(ProgressProbe::lastDone, 250u);
    EXPECT_EQ(ProgressProbe::lastTotal, 250u);
}

}  // namespace
