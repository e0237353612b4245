// ImgWritePng24 and ImgWritePng8: files read back by libpng itself (and pngcheck when it is
// installed): size, colour type, bit depth, palette entries, pixels; the failure contract.
#include "codec_test_support.h"
#include "png_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

namespace {

using namespace codec_test;

// Puts the rows end to end without padding, the layout in which the tests pass pictures to the
// writers, so both can be compared directly.
std::vector<uint8_t> RawRowsJoined(const RawPng& png) {
    std::vector<uint8_t> joined;
    for (const auto& row : png.rows) joined.insert(joined.end(), row.begin(), row.end());
    return joined;
}

TEST(PngWriter24, RoundTripsExactly) {
    const auto picture = GradientPicture(77, 31);
    ScratchDir dir;
    const auto file = dir.File("out.png");
    // The writers return 0 on failure. The odd width gives rows of 77 * 3 = 231 bytes, not a
    // multiple of 4, so padding wrongly added to or expected in a row would shift the pixels.
    ASSERT_NE(ImgWritePng24(file.string().c_str(), picture.data(), 77, 31, 0, 0), 0);
    const auto png = ReadRawPng(file.string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 77u);
    EXPECT_EQ(png->height, 31u);
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png->interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(RawRowsJoined(*png), picture);
    // An extra opinion where the tool exists; the checks by libpng above do not depend on it.
    if (ToolInstalled("pngcheck")) {
        EXPECT_TRUE(ToolAccepts("pngcheck -q '" + file.string() + "'"));
    }
}

std::vector<ImgPaletteEntry> TestPalette() {
    std::vector<ImgPaletteEntry> palette(IMG_PALETTE_ENTRIES);
    for (int i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
        // Red equals the index and green runs the other way, so swapped channels or entries
        // shifted by one are noticed. Blue wraps at 256: entry 100 is (100, 155, 188), as 700 -
        // 512 = 188.
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 7), 0};
    }
    return palette;
}

// The parameter is the number of palette colours, taken from the list in INSTANTIATE_TEST_SUITE_P.
class PngWriter8Colours : public ::testing::TestWithParam<int> {};

// The palette holds exactly `colours` entries, the file is 8-bit palette, indices survive.
TEST_P(PngWriter8Colours, RoundTripsWithExactlyThePaletteGiven) {
    const int colours = GetParam();
    const auto palette = TestPalette();
    // 360 pixels are more than 256, so every index from 0 to colours - 1 occurs even with the
    // largest palette.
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
    // Stays 8 for small palettes too, although PNG would allow fewer bits for 1, 2 or 16 colours.
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_PALETTE);
    // Stops the test on a wrong count, since the loop below indexes the palette read back.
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

// The smallest and largest valid counts, 2, and both sides of the limit of 16 colours that four
// bits can index.
INSTANTIATE_TEST_SUITE_P(Counts, PngWriter8Colours, ::testing::Values(1, 2, 16, 17, 256));

TEST(PngWriter8, BadColourCountsAndIndicesGiveCode5) {
    const auto palette = TestPalette();
    std::vector<uint8_t> indices(16, 3);
    ScratchDir dir;
    const std::string file = dir.File("out.png").string();
    // Just outside the valid range of 1 to 256 at both ends, and a negative count.
    for (int colours : {0, -1, 257}) {
        EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, colours, palette.data(), 0, 0),
                  0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM) << colours;
    }
    // Index 3 with a 3-colour palette would make an invalid file.
    EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, 3, palette.data(), 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // Index 3 is fine with 16 colours, so the null palette is the only thing wrong in this call.
    EXPECT_EQ(ImgWritePng8(file.c_str(), indices.data(), 4, 4, 16, nullptr, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // None of the refused calls may leave a file in the directory, not even an empty or temporary
    // one.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(PngWriterFailures, BadArgumentsGiveCode5) {
    const auto picture = GradientPicture(4, 4);
    ScratchDir dir;
    const std::string file = dir.File("out.png").string();
    EXPECT_EQ(ImgWritePng24(file.c_str(), nullptr, 4, 4, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // A valid picture with a height of 0, so that the size alone is at fault.
    EXPECT_EQ(ImgWritePng24(file.c_str(), picture.data(), 4, 0, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(PngWriterFailures, FailedWriteLeavesNothingBehind) {
    const auto picture = GradientPicture(64, 300);
    // Index 1 is valid for the 256 colours passed below, so a failure cannot come from the index
    // check.
    std::vector<uint8_t> indices(64 * 300, 1);
    const auto palette = TestPalette();
    // The helper supplies the file name and the lambda binds the picture and its size, which lets
    // the 24-bit and 8-bit writers go through the same check.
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
    // How often the writer reports is left open beyond a minimum; what is fixed is that the last
    // report says 250 of 250.
    EXPECT_GT(ProgressProbe::calls, 5u);
    EXPECT_EQ(ProgressProbe::lastDone, 250u);
    EXPECT_EQ(ProgressProbe::lastTotal, 250u);
}

// libpng's own encoding of the picture with its own settings, with the same chunks as the
// writer's.
std::vector<uint8_t> LibpngDefaultEncoding(const std::vector<uint8_t>& pixels, unsigned width,
                                           unsigned height,
                                           const std::vector<ImgPaletteEntry>* palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> bytes;
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            // libpng takes a plain function here, so the lambda captures nothing and finds the
            // vector through the io pointer set above.
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8,
                 palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    if (palette != nullptr) {
        for (const ImgPaletteEntry& entry : *palette)
            colours.push_back({entry.red, entry.green, entry.blue});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    // The encodings are compared byte for byte, so this chunk has to be here as the writer also
    // puts it in its files. It must be set before png_write_info, which writes it out.
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // A palette picture has one byte per pixel, an RGB picture three.
    const size_t stride = size_t{width} * (palette != nullptr ? 1 : 3);
    for (unsigned y = 0; y < height; ++y) png_write_row(png, pixels.data() + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A photograph's texture: smooth shading under fine noise.
std::vector<uint8_t> NoisyShading(unsigned width, unsigned height, int channels) {
    std::vector<uint8_t> pixels(size_t{width} * height * channels);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The position is worked out from the byte index, so the channels of a pixel share their
        // shading and differ only in noise. Byte 3700 of a 1200 wide RGB picture is in pixel 1233,
        // which is x = 33, y = 1.
        const size_t x = i / channels % width, y = i / channels / width;
        // The top four bits add 0 to 15. At x = 33, y = 1 the shading is 6 + 0, so the value lies
        // between 6 and 21. The remainder keeps large pictures within a byte.
        pixels[i] = static_cast<uint8_t>((x / 5 + y / 7 + (state >> 28)) % 256);
    }
    return pixels;
}

// A drawing: black strokes and blocks on white, as text and diagrams are.
std::vector<uint8_t> Strokes(unsigned width, unsigned height, int channels) {
    std::vector<uint8_t> pixels(size_t{width} * height * channels, 255);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Every 40 rows a bar 3 rows thick covers 250 of 300 columns; slanting strokes fill
            // the first 30 of those rows. Pixel (10, 0) is in a bar. Pixel (260, 0) is past it,
            // and 1820 % 97 = 74 is no stroke, so it stays white.
            const bool ink =
                (y % 40 < 3 && x % 300 < 250) || ((x * 7 + y * 3) % 97 < 2 && y % 40 < 30);
            if (ink)
                for (int c = 0; c < channels; ++c)
                    pixels[(size_t{y} * width + x) * channels + c] = 0;
        }
    }
    return pixels;
}

// The zlib header's level field (of the first IDAT chunk): 2 for level 6, libpng's own; 0 for
// run-length matching and 1 for the lower levels, the faster settings.
int DeflateLevelField(const std::string& file) {
    // The level is in the top two bits of the stream's second byte: 0x9C >> 6 is 2. Chunks too
    // short to hold that byte are passed over, and -1 means that none was found.
    for (const auto& chunk : ParsePngChunks(FileBytes(file)))
        if (chunk.type == "IDAT" && chunk.data.size() >= 2) return chunk.data[1] >> 6;
    return -1;
}

// Large pictures are deflated faster where that costs at most 2 % of the size (photographs);
// drawings, which a faster setting bloats, keep libpng's own setting, and their files stay
// within a few bytes per band of libpng's. Pixels always survive exactly.
TEST(PngWriterDeflate, FasterOnlyWhereTheSizeStaysWithinTwoPercent) {
    // 1.2 million pixels, above 1024 * 1024 = 1048576.
    constexpr unsigned kWidth = 1200, kHeight = 1000;  // over one megapixel
    const auto palette = TestPalette();
    const struct {
        const char* name;
        bool indexed;
        std::vector<uint8_t> pixels;
        bool keepsLibpngsSetting;
    } cases[] = {
        {"24-bit photograph", false, NoisyShading(kWidth, kHeight, 3), false},
        {"24-bit drawing", false, Strokes(kWidth, kHeight, 3), true},
        {"8-bit photograph", true, NoisyShading(kWidth, kHeight, 1), false},
        {"8-bit drawing", true, Strokes(kWidth, kHeight, 1), true},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string file = dir.File("large.png").string();
        // The 8-bit cases need all 256 colours: the drawing uses indices 0 and 255, and the
        // shading wraps through the whole byte range.
        const int written =
            c.indexed ? ImgWritePng8(file.c_str(), c.pixels.data(), kWidth, kHeight, 256,
                                     palette.data(), 0, 0)
                      : ImgWritePng24(file.c_str(), c.pixels.data(), kWidth, kHeight, 0, 0);
        ASSERT_NE(written, 0) << c.name;
        const auto png = ReadRawPng(file);
        ASSERT_TRUE(png.has_value()) << c.name;
        // Checked before any size, because a smaller file means nothing if the pixels changed.
        EXPECT_EQ(RawRowsJoined(*png), c.pixels) << c.name;
        const size_t size = std::filesystem::file_size(file);
        // The yardstick is computed afresh from the same pixels with the libpng the test is linked
        // to, so no stored size has to be kept up to date.
        const size_t usual =
            LibpngDefaultEncoding(c.pixels, kWidth, kHeight, c.indexed ? &palette : nullptr).size();
        if (c.keepsLibpngsSetting) {
            EXPECT_EQ(DeflateLevelField(file), 2) << c.name;
            // Half a percent leaves room for the few bytes per band, yet is far tighter than the 2
            // % allowed to photographs.
            EXPECT_LE(double(size), double(usual) * 1.005)
                << c.name << ": " << size << " bytes, libpng's own " << usual;
        } else {  // the faster setting was taken, and cost at most 2 %
            EXPECT_NE(DeflateLevelField(file), 2) << c.name;
            EXPECT_LE(double(size), double(usual) * 1.02)
                << c.name << ": " << size << " bytes, libpng's own " << usual;
        }
    }
}

// Below a megapixel the file is libpng's own encoding with its own settings, byte for byte.
TEST(PngWriterDeflate, SmallPicturesAreLibpngsOwnEncoding) {
    const auto palette = TestPalette();
    ScratchDir dir;
    const std::string file = dir.File("small.png").string();
    // 1023 x 1025 is 1048575 pixels, one short of 1024 * 1024, so it tests the limit from below. 3
    // x 300000 has very many rows but only 900000 pixels, which shows that the pixel count decides
    // and not the height.
    for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{77u, 31u},
                                        std::pair{1023u, 1025u}, std::pair{3u, 300000u}}) {
        const auto rgb = NoisyShading(width, height, 3);
        ASSERT_NE(ImgWritePng24(file.c_str(), rgb.data(), width, height, 0, 0), 0);
        EXPECT_TRUE(FileBytes(file) == LibpngDefaultEncoding(rgb, width, height, nullptr))
            << width << "x" << height << " RGB";
        // The drawing's bytes serve as palette indices here, 0 for ink and 255 for paper, so the
        // full palette of 256 entries has to be passed.
        const auto indices = Strokes(width, height, 1);
        ASSERT_NE(
            ImgWritePng8(file.c_str(), indices.data(), width, height, 256, palette.data(), 0, 0),
            0);
        EXPECT_TRUE(FileBytes(file) == LibpngDefaultEncoding(indices, width, height, &palette))
            << width << "x" << height << " palette";
    }
}

}  // namespace
