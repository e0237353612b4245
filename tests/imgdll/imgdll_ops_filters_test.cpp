// ImgFilter3x3, ImgSharpen and ImgSmooth.
#include "ops_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ops_test;

namespace {

// Index 4 is the middle of the row-major 3x3 kernel, so with bias 0 and scale 1 an output byte
// depends on its own input byte alone. That lets the tests predict results without modelling
// neighbours or borders.
std::array<double, 9> CentreOnly(double centre) { return {0, 0, 0, 0, centre, 0, 0, 0, 0}; }

// Reference rounding: halves go up and the result is clamped before the cast, because converting
// an out-of-range double to uint8_t is undefined. So 7 * 0.5 = 3.5 gives 4, and 255 * 2.0 = 510
// gives 255.
uint8_t Expected(int value, double factor) {
    return static_cast<uint8_t>(std::clamp(std::floor(value * factor + 0.5), 0.0, 255.0));
}

// One run of the centre-only kernel: the factor to multiply by and the channels it applies to.
struct CentreCase {
    const char* name;
    double centre;
    // Bit n selects byte n of a pixel, so 7 covers all three channels and 0 turns the call into a
    // plain copy.
    unsigned char mask;
};

// Carries the CentreCase values into the parameterised test below; it needs no set-up of its own.
class Filter3x3Centre : public testing::TestWithParam<CentreCase> {};

TEST_P(Filter3x3Centre, ScalesSelectedChannelsAndCopiesTheOthers) {
    const CentreCase& c = GetParam();
    // Values across the whole range, so doubling clamps at 255 and halving rounds odd values.
    Picture src(16, 16);
    // 7 shares no factor with 256, so the values run through all 256 before repeating. The picture
    // has 16 * 16 * 3 = 768 bytes, and since 256 % 3 is 1, the three rounds put each value once
    // into each channel.
    for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = static_cast<uint8_t>(i * 7 % 256);
    // The 0xAA fill makes a skipped write visible: channels outside the mask must be copied from
    // the source, not left as they were.
    Picture dst(16, 16, 0xAA);
    const auto k = CentreOnly(c.centre);
    // The arguments after the mask are the bias, then the scale that multiplies the kernel sum;
    // 0.0 and 1.0 leave the sum as it is.
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 16, 16, c.mask, 0.0, 1.0, k.data()), 1);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
    for (size_t i = 0; i < src.bytes.size(); ++i) {
        // i % 3 is the channel because pixels are three packed bytes and rows have no padding.
        const bool selected = (c.mask >> (i % 3)) & 1;
        const uint8_t want = selected ? Expected(src.bytes[i], c.centre) : src.bytes[i];
        ASSERT_EQ(dst.bytes[i], want) << "byte " << i << " channel " << i % 3;
    }
}

// GoogleTest builds the test names from these strings, so they must be unique and free of spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filter3x3Centre,
    testing::Values(CentreCase{"HalveAll", 0.5, 7}, CentreCase{"DoubleAll", 2.0, 7},
                    CentreCase{"HalveRed", 0.5, IMG_CHANNEL_RED},
                    CentreCase{"DoubleGreenBlue", 2.0, IMG_CHANNEL_GREEN | IMG_CHANNEL_BLUE},
                    CentreCase{"DoubleNone", 2.0, 0}, CentreCase{"IdentityAll", 1.0, 7}),
    [](const testing::TestParamInfo<CentreCase>& info) { return info.param.name; });

// Every factor the light/dark slider gives, and a few others, over every byte value: the
// products many bytes at a time must equal the rounded double products one at a time, also
// for factors whose double products round down at a half (0.7 * 5 = 3.4999...).
TEST(Filter3x3, EveryLightDarkFactorMatchesTheRoundedProducts) {
    Picture src(16, 16);
    for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = static_cast<uint8_t>(i * 7 % 256);
    // The extremes matter here: 0.001 takes even 255 down to 0, while 200.0 turns 1 into 200 and
    // clamps from 2 upwards.
    std::vector<double> factors = {0.001, 1.0, 3.7, 200.0};
    // Runs from 0.5 to 0.95 in steps of 0.05; the next loop runs from 1.1 to 2.0 in steps of 0.1.
    // The factor is computed once and passed to both the filter and Expected, so both sides work
    // from the same double.
    for (int position = 0; position < 10; ++position) factors.push_back(0.5 + 0.05 * position);
    for (int steps = 1; steps <= 10; ++steps) factors.push_back(1.0 + 0.1 * steps);
    for (const double factor : factors) {
        Picture dst(16, 16);
        const auto k = CentreOnly(factor);
        ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 16, 16, 7, 0.0, 1.0, k.data()), 1);
        for (size_t i = 0; i < src.bytes.size(); ++i)
            ASSERT_EQ(dst.bytes[i], Expected(src.bytes[i], factor)) << factor << " byte " << i;
    }
}

// A single pixel also takes the filter through a picture too small for any block-wise path.
// Doubling gives 510, 256 and 2; with byte wrap-around the first two would come out as 254 and 0
// instead of 255. Halving gives 127.5, 64 and 0.5, and both halves round up.
TEST(Filter3x3, DoublingSaturatesAt255AndHalvingOf255Rounds) {
    Picture src(1, 1);
    src.Set(0, 0, {255, 128, 1});
    Picture dst(1, 1);
    auto k = CentreOnly(2.0);
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 1, 1, 7, 0.0, 1.0, k.data()), 1);
    EXPECT_EQ(dst.At(0, 0), (Rgb{255, 255, 2}));
    k = CentreOnly(0.5);
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 1, 1, 7, 0.0, 1.0, k.data()), 1);
    EXPECT_EQ(dst.At(0, 0), (Rgb{128, 64, 1}));
}

TEST(Filter3x3, KernelRowsAreTopToBottomAndBordersRepeat) {
    // Only the upper-left neighbour counts: every pixel takes the one above-left of it, the
    // first row and column repeating themselves.
    Picture src(3, 2);
    // Red encodes the position as 10 * x + 100 * y, so a wrong result tells which source pixel was
    // read.
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) src.Set(x, y, {uint8_t(10 * x + 100 * y), 0, 0});
    Picture dst(3, 2);
    const std::array<double, 9> k = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 3, 2, IMG_CHANNEL_RED, 0.0, 1.0, k.data()), 1);
    // Pixel (2,1) takes (1,0), which is 10. Were the kernel rows read bottom to top, the first row
    // would pick up values from row 1, such as 110 at (2,0).
    const uint8_t want[2][3] = {{0, 0, 10}, {0, 0, 10}};
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) EXPECT_EQ(dst.At(x, y)[0], want[y][x]) << x << "," << y;
}

// The picture is 2 x 2, so every window reaches past the border, and the expected sums hold only
// because border pixels are repeated.
TEST(Filter3x3, BiasAndScaleApplyAfterTheSum) {
    Picture src(2, 2, 100);
    Picture dst(2, 2);
    const std::array<double, 9> box = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Nine times 100 is 900, scaled to 100, plus 10 gives 110. Adding the bias before scaling
    // would give 910 / 9, about 101.
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 2, 2, 7, 10.0, 1.0 / 9.0, box.data()), 1);
    for (uint8_t b : dst.bytes) EXPECT_EQ(b, 110);
    // The weights sum to 0, so a flat picture gives 0 and the bias of -5 takes the result below
    // the byte range.
    const std::array<double, 9> edge = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    ASSERT_EQ(ImgFilter3x3(src.data(), dst.data(), 2, 2, 7, -5.0, 1.0, edge.data()), 1);
    for (uint8_t b : dst.bytes) EXPECT_EQ(b, 0) << "negative results clamp to 0";
}

// Covers a missing kernel, a missing destination and a kernel holding NaN. Each call is followed
// at once by its error check, because the next call may replace the last error.
TEST(Filter3x3, RejectsBadArguments) {
    Picture src(2, 2), dst(2, 2);
    const auto k = CentreOnly(1.0);
    auto nanK = k;
    // NaN has no meaningful conversion to a byte, so a kernel with one bad weight must be refused
    // as a whole.
    nanK[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ImgFilter3x3(src.data(), dst.data(), 2, 2, 7, 0.0, 1.0, nullptr), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgFilter3x3(src.data(), nullptr, 2, 2, 7, 0.0, 1.0, k.data()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgFilter3x3(src.data(), dst.data(), 2, 2, 7, 0.0, 1.0, nanK.data()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

// ---- Sharpen and smooth share their contract ----------------------------------------------

using FilterFunction = int (*)(const uint8_t*, uint8_t*, unsigned, unsigned, int);

// Lets one set of tests run on both filters, which have the same signature and take an amount from
// 0 to 100.
struct AmountFilter {
    const char* name;
    FilterFunction filter;
};

// Each TEST_P on this fixture runs once per filter, so an expectation added here must hold for
// sharpening and smoothing alike.
class AmountFilters : public testing::TestWithParam<AmountFilter> {};

TEST_P(AmountFilters, AmountZeroCopiesUnchanged) {
    const Picture src = Noise(37, 23);
    Picture dst(37, 23, 0x55);
    ASSERT_EQ(GetParam().filter(src.data(), dst.data(), 37, 23, 0), 1);
    EXPECT_EQ(dst.bytes, src.bytes);
}

// Weights that fail to sum to one, or borders treated as black, would shift a flat picture. The
// values 0, 1, 254 and 255 sit at the ends of the range, where a rounding error of one level or a
// clamp would show.
TEST_P(AmountFilters, FlatPictureStaysFlat) {
    for (int amount : {10, 50, 100}) {
        for (uint8_t value : {0, 1, 128, 254, 255}) {
            const Picture src(20, 11, value);
            Picture dst(20, 11);
            ASSERT_EQ(GetParam().filter(src.data(), dst.data(), 20, 11, amount), 1);
            EXPECT_EQ(dst.bytes, src.bytes) << "amount " << amount << " value " << int(value);
        }
    }
}

TEST_P(AmountFilters, LargerAmountChangesMore) {
    const Picture src = PhotoLike(64, 48);
    // Starting from 0 with a strict comparison means that amount 10 must already change the
    // picture, and each later amount must change it more than the one before.
    long previous = 0;
    for (int amount : {10, 30, 60, 100}) {
        Picture dst(64, 48);
        ASSERT_EQ(GetParam().filter(src.data(), dst.data(), 64, 48, amount), 1);
        const long change = SumAbsDifference(src, dst);
        EXPECT_GT(change, previous) << "amount " << amount;
        previous = change;
    }
}

TEST_P(AmountFilters, TinyPicturesWork) {
    // In these sizes one or both axes have fewer pixels than a neighbourhood needs, so lookups run
    // over both borders at once. The check is that the call succeeds; pixel values are not
    // compared.
    for (auto [w, h] : {std::pair{1u, 1u}, {1u, 9u}, {9u, 1u}, {2u, 2u}}) {
        const Picture src = Noise(w, h);
        Picture dst(w, h);
        ASSERT_EQ(GetParam().filter(src.data(), dst.data(), w, h, 100), 1) << w << "x" << h;
    }
}

TEST_P(AmountFilters, RejectsBadArguments) {
    // src is not const because one case passes its buffer as the destination too.
    Picture src(4, 4), dst(4, 4);
    const FilterFunction f = GetParam().filter;
    struct Case {
        const uint8_t* src;
        uint8_t* dst;
        unsigned w, h;
        int amount;
        int code;
    };
    // The amounts -1 and 101 lie just outside the accepted range. The oversized case claims 2^29
    // pixels for buffers of 16, so touching the pixels before checking the size would run far out
    // of bounds.
    const Case cases[] = {
        {src.data(), dst.data(), 4, 4, -1, IMG_ERR_BAD_PARAM},
        {src.data(), dst.data(), 4, 4, 101, IMG_ERR_BAD_PARAM},
        {nullptr, dst.data(), 4, 4, 50, IMG_ERR_BAD_PARAM},
        {src.data(), nullptr, 4, 4, 50, IMG_ERR_BAD_PARAM},
        {src.data(), dst.data(), 0, 4, 50, IMG_ERR_BAD_PARAM},
        {src.data(), src.data(), 4, 4, 50, IMG_ERR_BAD_PARAM},  // the buffers must be distinct
        // Too large to be a picture: refused before any pixel is touched.
        {src.data(), dst.data(), 1u << 15, 1u << 14, 50, IMG_ERR_NO_MEMORY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f(c.src, c.dst, c.w, c.h, c.amount), 0);
        EXPECT_EQ(ImgGetLastError(), c.code) << c.w << "x" << c.h << " amount " << c.amount;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, AmountFilters,
                         testing::Values(AmountFilter{"Sharpen", ImgSharpen},
                                         AmountFilter{"Smooth", ImgSmooth}),
                         [](const testing::TestParamInfo<AmountFilter>& info) {
                             return info.param.name;
                         });

// ---- Every filter refuses a source and destination that share bytes -------------------------

struct AnyFilter {
    const char* name;
    // Common form for filters with different parameters. The table's lambdas capture nothing,
    // which is what lets them convert to this plain function pointer.
    int (*run)(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height);
};

// Has to live at namespace scope: a lambda without captures can use it there, but could not use a
// local array this way.
constexpr std::array<double, 9> kEdgeKernel = {0, -1, 0, -1, 5, -1, 0, -1, 0};

// A filter is covered by the overlap test below only if it has an entry here.
const AnyFilter kAllFilters[] = {
    {"Sharpen", [](const uint8_t* s, uint8_t* d, unsigned w,
                   unsigned h) { return ImgSharpen(s, d, w, h, 50); }},
    {"Smooth", [](const uint8_t* s, uint8_t* d, unsigned w,
                  unsigned h) { return ImgSmooth(s, d, w, h, 50); }},
    {"Filter3x3",
     [](const uint8_t* s, uint8_t* d, unsigned w, unsigned h) {
         return ImgFilter3x3(s, d, w, h, 7, 0.0, 1.0, kEdgeKernel.data());
     }},
};

TEST(Filters, RefuseOverlappingBuffersUntouchedAndAcceptAdjacentOnes) {
    constexpr unsigned kW = 4, kH = 3;
    // 4 * 3 * 3 = 36 bytes. Two such ranges share bytes exactly when their starts are less than 36
    // apart, so offset 35 must be refused and 36 accepted.
    constexpr size_t kBytes = size_t{kW} * kH * 3;
    // Offsets of src and dst in one arena of two pictures.
    struct Case {
        const char* what;
        size_t srcAt, dstAt;
        bool accepted;
    };
    const Case cases[] = {
        {"one buffer", 0, 0, false},
        {"dst one pixel into src", 0, 3, false},
        {"src one pixel into dst", 3, 0, false},
        {"dst on src's last byte", 0, kBytes - 1, false},
        {"src on dst's last byte", kBytes - 1, 0, false},
        {"dst right after src", 0, kBytes, true},
        {"src right after dst", kBytes, 0, true},
    };
    for (const AnyFilter& filter : kAllFilters) {
        for (const Case& c : cases) {
            // Built afresh for each case, since an accepted call writes into it. The largest
            // offset, 36, plus one picture of 36 bytes ends exactly at the arena's 72.
            std::vector<uint8_t> arena(2 * kBytes);
            // 37 is odd, so the 72 bytes all differ and a byte copied from elsewhere in the arena
            // cannot go unnoticed.
            for (size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<uint8_t>(i * 37 + 11);
            const std::vector<uint8_t> before = arena;
            const int result = filter.run(arena.data() + c.srcAt, arena.data() + c.dstAt, kW, kH);
            EXPECT_EQ(result, c.accepted ? 1 : 0) << filter.name << ": " << c.what;
            if (!c.accepted) {
                EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM) << filter.name << ": " << c.what;
                EXPECT_EQ(arena, before) << filter.name << " wrote before refusing: " << c.what;
            }
        }
    }
}

// A vertical step from 60 to 190 in the middle of a 40-pixel row.
Picture Step() {
    // The last dark column is 19 and the first bright one is 20; the edge tests below rely on
    // these two numbers.
    Picture p(40, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 40; ++x)
            p.Set(x, y, x < 20 ? Rgb{60, 60, 60} : Rgb{190, 190, 190});
    return p;
}

TEST(Sharpen, SteepensAnEdgeWithLimitedHalo) {
    const Picture src = Step();
    Picture dst(40, 8);
    ASSERT_EQ(ImgSharpen(src.data(), dst.data(), 40, 8, 100), 1);
    for (unsigned y = 0; y < 8; ++y) {
        // Overshoot darkens the dark side and brightens the bright side next to the edge...
        EXPECT_LT(dst.At(19, y)[0], 60);
        EXPECT_GT(dst.At(20, y)[0], 190);
        // ...by a limited amount, and only close to it.
        EXPECT_GE(dst.At(19, y)[0], 60 - 65);
        EXPECT_LE(dst.At(20, y)[0], 190 + 65);
        // Columns 5 and 34 are both 15 columns from the other side of the edge. Exact equality
        // there bounds how far the filter may reach at full amount.
        EXPECT_EQ(dst.At(5, y)[0], 60);
        EXPECT_EQ(dst.At(34, y)[0], 190);
    }
}

TEST(Sharpen, ClampsInsteadOfWrappingAround) {
    Picture src(40, 4);
    // Both levels lie 3 from an end of the byte range, so the overshoot leaves it. Wrapped, a
    // result of -7 would read 249 and one of 262 would read 6, and either breaks the comparisons
    // below.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 40; ++x) src.Set(x, y, x < 20 ? Rgb{3, 3, 3} : Rgb{252, 252, 252});
    Picture dst(40, 4);
    ASSERT_EQ(ImgSharpen(src.data(), dst.data(), 40, 4, 100), 1);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 40; ++x) {
            if (x < 20)
                EXPECT_LE(dst.At(x, y)[0], 3) << x;
            else
                EXPECT_GE(dst.At(x, y)[0], 252) << x;
        }
    }
}

TEST(Smooth, SoftensAnEdgeButKeepsItsPlace) {
    const Picture src = Step();
    Picture dst(40, 8);
    ASSERT_EQ(ImgSmooth(src.data(), dst.data(), 40, 8, 100), 1);
    for (unsigned y = 0; y < 8; ++y) {
        EXPECT_GT(dst.At(19, y)[0], 60);
        EXPECT_LT(dst.At(20, y)[0], 190);
        EXPECT_LT(dst.At(19, y)[0], dst.At(20, y)[0]) << "the edge stays where it was";
        EXPECT_EQ(dst.At(5, y)[0], 60);
        EXPECT_EQ(dst.At(34, y)[0], 190);
        // Values may not fall from left to right, which rules out ripples or overshoot around the
        // softened step.
        for (unsigned x = 1; x < 40; ++x) EXPECT_LE(dst.At(x - 1, y)[0], dst.At(x, y)[0]);
    }
}

TEST(Smooth, ReducesNoise) {
    const Picture src = Noise(64, 64, 7);
    Picture dst(64, 64);
    ASSERT_EQ(ImgSmooth(src.data(), dst.data(), 64, 64, 50), 1);
    // Standard deviation over all bytes, the three channels taken together.
    auto spread = [](const Picture& p) {
        double mean = 0, square = 0;
        for (uint8_t b : p.bytes) mean += b;
        mean /= double(p.bytes.size());
        for (uint8_t b : p.bytes) square += (b - mean) * (b - mean);
        return std::sqrt(square / double(p.bytes.size()));
    };
    // Averaging four independent values with equal weight halves the deviation, so to get below
    // half the filter has to mix in more than that at amount 50.
    EXPECT_LT(spread(dst), spread(src) / 2);
}

TEST(Smooth, LargePictureMatchesAcrossParallelBands) {
    // Large enough to run in several bands on several threads: each row must still see the
    // right neighbours, so the result is identical to filtering the rows' window separately.
    const Picture src = Noise(700, 500, 3);
    Picture whole(700, 500);
    ASSERT_EQ(ImgSmooth(src.data(), whole.data(), 700, 500, 100), 1);
    // Rows 200-299 computed from a window with enough context above and below.
    const unsigned first = 180, rows = 140;
    Picture window(700, rows);
    // Rows are packed at 700 * 3 bytes, so the window is one contiguous run of the source.
    std::copy_n(src.bytes.begin() + size_t{first} * 700 * 3, window.bytes.size(),
                window.bytes.begin());
    Picture windowOut(700, rows);
    ASSERT_EQ(ImgSmooth(window.data(), windowOut.data(), 700, rows, 100), 1);
    // Row y of the whole picture is row y - 180 of the window, so 200 maps to 20. Each row is
    // compared at every 13th column, enough to notice a row filtered with wrong neighbours.
    for (unsigned y = 200; y < 300; ++y)
        for (unsigned x = 0; x < 700; x += 13)
            ASSERT_EQ(whole.At(x, y), windowOut.At(x, y - first));
}

}  // namespace
