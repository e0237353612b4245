// ImgQuantize.
#include "ops_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace ops_test;

namespace {

struct Quantized {
    std::vector<uint8_t> indices;
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette;
};

Quantized Quantize(const Picture& src, int colours) {
    Quantized q;
    q.indices.assign(size_t{src.width} * src.height, 0xCD);
    // Garbage in the palette area shows whether unused entries are cleared.
    q.palette.fill(ImgPaletteEntry{0xAB, 0xAB, 0xAB, 0xAB});
    EXPECT_EQ(
        ImgQuantize(src.data(), q.indices.data(), src.width, src.height, colours, q.palette.data()),
        1)
        << "error " << ImgGetLastError();
    return q;
}

Rgb ColourOf(const Quantized& q, size_t pixel) {
    const ImgPaletteEntry& e = q.palette[q.indices[pixel]];
    return {e.red, e.green, e.blue};
}

TEST(Quantize, FewColoursAreReproducedExactly) {
    // 16 distinct colours, including near neighbours that a lossy palette would merge.
    const Rgb colours[16] = {{0, 0, 0},      {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                             {0, 0, 255},    {128, 128, 128}, {129, 128, 128}, {10, 200, 30},
                             {250, 250, 5},  {1, 2, 3},       {77, 66, 55},    {200, 100, 50},
                             {50, 100, 200}, {255, 128, 0},   {0, 128, 255},   {254, 254, 254}};
    Picture src(40, 30);
    for (unsigned y = 0; y < 30; ++y)
        for (unsigned x = 0; x < 40; ++x) src.Set(x, y, colours[(x / 3 + y * 7) % 16]);
    for (int paletteSize : {16, 256}) {
        const Quantized q = Quantize(src, paletteSize);
        for (size_t i = 0; i < q.indices.size(); ++i) {
            ASSERT_EQ(ColourOf(q, i), src.At(unsigned(i % 40), unsigned(i / 40))) << "pixel " << i;
        }
    }
}

TEST(Quantize, PhotoWith256ColoursFillsAValidPalette) {
    const Picture src = PhotoLike(120, 90);
    const Quantized q = Quantize(src, 256);
    std::set<uint8_t> used(q.indices.begin(), q.indices.end());
    const unsigned highest = *used.rbegin();
    // Entries past the last colour are zero; every used index is a real entry; flags are 0.
    unsigned lastNonzero = 0;
    for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
        const ImgPaletteEntry& e = q.palette[i];
        EXPECT_EQ(e.flags, 0) << i;
        if (e.red || e.green || e.blue) lastNonzero = i;
    }
    EXPECT_LE(highest, lastNonzero + 1u);
    for (unsigned i = lastNonzero + 1; i < IMG_PALETTE_ENTRIES; ++i) {
        EXPECT_EQ(q.palette[i].red | q.palette[i].green | q.palette[i].blue, 0) << i;
    }
    EXPECT_GT(used.size(), 32u) << "a photo should use many palette entries";
    // The result stays close to the source.
    long error = 0;
    for (size_t i = 0; i < q.indices.size(); ++i) {
        const Rgb got = ColourOf(q, i);
        const Rgb want = src.At(unsigned(i % 120), unsigned(i / 120));
        for (int c = 0; c < 3; ++c) error += std::abs(int(got[c]) - int(want[c]));
    }
    EXPECT_LT(double(error) / double(q.indices.size() * 3), 6.0);
}

TEST(Quantize, SixteenColoursLeaveTheRestOfThePaletteZero) {
    const Picture src = Noise(50, 50);
    const Quantized q = Quantize(src, 16);
    for (uint8_t index : q.indices) ASSERT_LT(index, 16);
    for (unsigned i = 16; i < IMG_PALETTE_ENTRIES; ++i) {
        const ImgPaletteEntry& e = q.palette[i];
        EXPECT_EQ(e.red | e.green | e.blue | e.flags, 0) << i;
    }
}

// A picture over a million pixels: its palette is searched on a grid of its pixels and it is
// dithered in bands on every core.
constexpr unsigned kLargeWidth = 1280, kLargeHeight = 900;

TEST(Quantize, LargePictureOfFewColoursIsReproducedExactly) {
    for (int paletteSize : {16, 200}) {
        std::mt19937 random(static_cast<unsigned>(paletteSize));
        std::vector<Rgb> colours(static_cast<size_t>(paletteSize));
        for (Rgb& c : colours)
            c = {uint8_t(random() & 0xFF), uint8_t(random() & 0xFF), uint8_t(random() & 0xFF)};
        Picture src(kLargeWidth, kLargeHeight);
        for (unsigned y = 0; y < kLargeHeight; ++y)
            for (unsigned x = 0; x < kLargeWidth; ++x)
                src.Set(x, y, colours[(x / 8 * 31 + y / 8 * 17) % colours.size()]);
        const Quantized q = Quantize(src, paletteSize);
        for (size_t i = 0; i < q.indices.size(); ++i) {
            ASSERT_EQ(ColourOf(q, i), src.At(unsigned(i % kLargeWidth), unsigned(i / kLargeWidth)))
                << paletteSize << " colours, pixel " << i;
        }
    }
}

// With few colours for a grey ramp between black and white areas (which put both ends in the
// palette), the dithering keeps every small area's average grey, across the bands' edges too:
// without it the areas between two palette greys would be off by up to half their distance.
TEST(Quantize, DitheringKeepsTheAverageOfEverySmallArea) {
    constexpr unsigned kRampTop = 100, kRampBottom = kLargeHeight - 100;
    Picture src(kLargeWidth, kLargeHeight);
    for (unsigned y = 0; y < kLargeHeight; ++y)
        for (unsigned x = 0; x < kLargeWidth; ++x) {
            const auto grey = static_cast<uint8_t>(
                y < kRampTop ? 0 : (y >= kRampBottom ? 255 : x * 255 / (kLargeWidth - 1)));
            src.Set(x, y, {grey, grey, grey});
        }
    const Quantized q = Quantize(src, 16);
    constexpr unsigned kBlock = 8;
    int worst = 0;
    for (unsigned by = kRampTop; by + kBlock <= kRampBottom; by += kBlock)
        for (unsigned bx = 0; bx + kBlock <= kLargeWidth; bx += kBlock) {
            int got = 0, want = 0;
            for (unsigned y = by; y < by + kBlock; ++y)
                for (unsigned x = bx; x < bx + kBlock; ++x) {
                    got += ColourOf(q, size_t{y} * kLargeWidth + x)[1];
                    want += src.At(x, y)[1];
                }
            worst = std::max(worst, std::abs(got - want) / int(kBlock * kBlock));
        }
    EXPECT_LE(worst, 3);
}

TEST(Quantize, RejectsBadArguments) {
    const Picture src(4, 4);
    std::vector<uint8_t> indices(16);
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    for (int colours : {-1, 0, 1, 257}) {
        EXPECT_EQ(ImgQuantize(src.data(), indices.data(), 4, 4, colours, palette.data()), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM) << colours;
    }
    EXPECT_EQ(ImgQuantize(src.data(), nullptr, 4, 4, 16, palette.data()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgQuantize(src.data(), indices.data(), 4, 4, 16, nullptr), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgQuantize(src.data(), indices.data(), 1u << 20, 1u << 20, 16, palette.data()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
}

}  // namespace
