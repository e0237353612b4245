// ImgResize, ImgResizeAveraged, ImgCropResize, ImgRotate, ImgFill and ImgPaste.
#include "imaging_library_handle.hpp"
#include "ops_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace ops_test;

namespace {

using ResizeFunction = int (*)(const uint8_t*, unsigned, unsigned, uint8_t*, unsigned, unsigned);

// A one-row grey picture from a list of values.
Picture GreyRow(std::initializer_list<uint8_t> values) {
    // All three channels get the same value, so checking red alone is enough for pictures made
    // here.
    Picture p(static_cast<unsigned>(values.size()), 1);
    unsigned x = 0;
    for (uint8_t v : values) p.Set(x++, 0, {v, v, v});
    return p;
}

// Takes the first byte of each three, row by row from the top, so a one-pixel-wide column gives a
// list in the same form as a one-pixel-high row.
std::vector<uint8_t> RedChannel(const Picture& p) {
    std::vector<uint8_t> red;
    for (size_t i = 0; i < p.bytes.size(); i += 3) red.push_back(p.bytes[i]);
    return red;
}

// Swaps the axes, so that pixel (x, y) moves to (y, x). Tests use it to run the same data, with
// the same expected numbers, through the vertical direction.
Picture Transposed(const Picture& p) {
    Picture t(p.height, p.width);
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x) t.Set(y, x, p.At(x, y));
    return t;
}

// Uses EXPECT because the fatal ASSERT macros work only in functions returning void. After a
// failed resize the caller therefore still gets a picture, with 0xEE wherever nothing was written.
Picture Resized(ResizeFunction resize, const Picture& src, unsigned w, unsigned h) {
    Picture dst(w, h, 0xEE);
    EXPECT_EQ(resize(src.data(), src.width, src.height, dst.data(), w, h), 1);
    return dst;
}

// ---- Resizing -----------------------------------------------------------------------------

struct SizeCase {
    // Source width and height, then destination width and height.
    unsigned sw, sh, dw, dh;
};

class ConstantResize : public testing::TestWithParam<SizeCase> {};

// Catches weights that do not add up to one: a small shortfall would turn 255 into 254. The three
// different channel values also show up any mixing between channels.
TEST_P(ConstantResize, ConstantPictureStaysConstant) {
    const SizeCase& c = GetParam();
    Picture src(c.sw, c.sh);
    for (unsigned y = 0; y < c.sh; ++y)
        for (unsigned x = 0; x < c.sw; ++x) src.Set(x, y, {17, 200, 255});
    for (ResizeFunction resize : {ImgResize, ImgResizeAveraged}) {
        const Picture dst = Resized(resize, src, c.dw, c.dh);
        for (unsigned y = 0; y < c.dh; ++y)
            for (unsigned x = 0; x < c.dw; ++x) ASSERT_EQ(dst.At(x, y), (Rgb{17, 200, 255}));
    }
}

// The sizes cover equal size, reduction, enlargement, one axis each way (100 x 3 to 9 x 40),
// enlarging a single pixel and collapsing 307200 pixels into one.
INSTANTIATE_TEST_SUITE_P(Sizes, ConstantResize,
                         testing::Values(SizeCase{10, 10, 10, 10}, SizeCase{97, 61, 7, 5},
                                         SizeCase{7, 5, 97, 61}, SizeCase{100, 3, 9, 40},
                                         SizeCase{1, 1, 13, 11}, SizeCase{640, 480, 1, 1},
                                         SizeCase{1000, 1000, 256, 256}));

// The channels are laid out so that a partial average fails. The top row alone would give the
// right red but 255 in blue, and the left column alone would give green 20 instead of 25.
TEST(ResizeAveraged, TwoByTwoToOnePixelIsTheMean) {
    Picture src(2, 2);
    src.Set(0, 0, {0, 10, 255});
    src.Set(1, 0, {255, 20, 255});
    src.Set(0, 1, {255, 30, 0});
    src.Set(1, 1, {0, 40, 0});
    const Picture dst = Resized(ImgResizeAveraged, src, 1, 1);
    EXPECT_EQ(dst.At(0, 0), (Rgb{128, 25, 128}));  // 127.5 rounds up
}

// In the first case the middle input is shared: (0 + 45) / 1.5 = 30 and (45 + 180) / 1.5 = 150. In
// the last, the middle output takes a third of 60, all of 90 and a third of 120, which is 150 over
// 5/3, or 90; the right one takes 80 + 150 = 230 over 5/3, or 138.
TEST(ResizeAveraged, NonIntegerRatioWeighsPartlyCoveredPixels) {
    // 3 -> 2: each output covers 1.5 inputs, [0, 1.5) and [1.5, 3).
    EXPECT_EQ(RedChannel(Resized(ImgResizeAveraged, GreyRow({0, 90, 180}), 2, 1)),
              (std::vector<uint8_t>{30, 150}));
    // 5 -> 2: each output covers 2.5 inputs; the middle input is split half and half.
    EXPECT_EQ(RedChannel(Resized(ImgResizeAveraged, GreyRow({10, 20, 100, 60, 70}), 2, 1)),
              (std::vector<uint8_t>{32, 72}));  // (10+20+50)/2.5, (50+60+70)/2.5
    // 5 -> 3: [0, 5/3), [5/3, 10/3), [10/3, 5).
    EXPECT_EQ(RedChannel(Resized(ImgResizeAveraged, GreyRow({30, 60, 90, 120, 150}), 3, 1)),
              (std::vector<uint8_t>{42, 90, 138}));  // (30+60*2/3)*3/5, ...
    // The same along the vertical axis.
    const Picture column = Transposed(GreyRow({0, 90, 180}));
    // One column of three pixels reduced to two must give the same numbers as the row did.
    EXPECT_EQ(RedChannel(Resized(ImgResizeAveraged, column, 1, 2)),
              (std::vector<uint8_t>{30, 150}));
}

// On an axis of more than 2^16 pixels the weights are rounded: each destination pixel is still
// the area average of what it covers, to within a level, however many pixels it takes.
TEST(ResizeAveraged, LongAxesAverageToWithinALevel) {
    // Just above 2^16 = 65536, to reach the case of rounded weights.
    const unsigned length = 70001;
    // With these destinations one output pixel covers about 23334, 467 and 70 source pixels, so
    // errors that build up with the number of weights would show in the first.
    for (const unsigned destination : {3u, 150u, 1000u}) {
        Picture row(length, 1);
        for (unsigned x = 0; x < length; ++x) {
            // The channels vary differently: red jumps about, green is a sawtooth and blue climbs
            // slowly from 0 to 254. A shifted window would hardly show in the red average but does
            // in the ramp. The products stay within 32 bits, at most 7919 * 70000.
            const auto v = static_cast<uint8_t>((x * 7919u) % 256);
            row.Set(x, 0,
                    {v, static_cast<uint8_t>(x % 256), static_cast<uint8_t>(x * 255 / length)});
        }
        const Picture reduced = Resized(ImgResizeAveraged, row, destination, 1);
        const Picture column = Resized(ImgResizeAveraged, Transposed(row), 1, destination);
        // Source pixels per output pixel. The reference average below is computed in doubles from
        // this, without the library.
        const double span = double(length) / destination;
        for (unsigned j = 0; j < destination; ++j) {
            for (int c = 0; c < 3; ++c) {
                const double begin = j * span;
                const double end = begin + span;
                double sum = 0.0;
                // Starts at the pixel that contains begin. The test against length is needed
                // because end of the last window can round to slightly more than the row's length.
                for (auto x = static_cast<unsigned>(begin); x < length && x < end; ++x) {
                    // Length of the pixel's part inside the window. For 1000 outputs, window 1
                    // runs from 70.001 to 140.002, so pixel 70 counts 0.999 and pixel 140 counts
                    // 0.002.
                    const double overlap = std::min(end, x + 1.0) - std::max(begin, double(x));
                    sum += overlap * row.At(x, 0)[c];
                }
                const double exact = sum / span;
                // One level has to cover both the rounding to a byte, up to half a level, and the
                // rounded weights.
                ASSERT_NEAR(reduced.At(j, 0)[c], exact, 1.0) << destination << ": " << j;
                ASSERT_NEAR(column.At(0, j)[c], exact, 1.0) << destination << ": " << j;
            }
        }
    }
}

TEST(ResizeAveraged, IntegerRatioAveragesWholeBlocks) {
    const Picture src = Noise(12, 9, 5);
    const Picture dst = Resized(ImgResizeAveraged, src, 4, 3);
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (unsigned v = 0; v < 3; ++v)
                    for (unsigned u = 0; u < 3; ++u) sum += src.At(x * 3 + u, y * 3 + v)[c];
                // Integer form of sum / 9 rounded to the nearest: a sum of 13 gives 35 / 18 = 1
                // and a sum of 14 gives 37 / 18 = 2. Ninths never fall on an exact half, so there
                // is no tie to settle.
                ASSERT_EQ(dst.At(x, y)[c], (sum * 2 + 9) / 18) << x << "," << y;
            }
        }
    }
}

// The averaging resizer must interpolate as well when it enlarges. Taking the area each output
// covers would give 0, 0, 100, 100 instead.
TEST(Resize, EnlargingInterpolatesBetweenPixelCentres) {
    // Output centres at source positions -0.25, 0.25, 0.75, 1.25: clamped at both ends.
    for (ResizeFunction resize : {ImgResize, ImgResizeAveraged}) {
        EXPECT_EQ(RedChannel(Resized(resize, GreyRow({0, 100}), 4, 1)),
                  (std::vector<uint8_t>{0, 25, 75, 100}));
    }
}

// The two samples are (0 + 100) / 2 = 50 and (200 + 250) / 2 = 225. At exactly 2 to 1 this equals
// the area average, which is why the next test expects the same numbers from the other resizer.
TEST(Resize, BilinearReductionSamplesBetweenPixels) {
    // 4 -> 2: output centres at source positions 0.5 and 2.5.
    EXPECT_EQ(RedChannel(Resized(ImgResize, GreyRow({0, 100, 200, 250}), 2, 1)),
              (std::vector<uint8_t>{50, 225}));
}

// Each axis has to choose its own method. The source has one row, so the enlarged direction can
// only repeat it, and the rows must agree; the transposed picture swaps the roles of the axes.
TEST(ResizeAveraged, ReducesOneAxisAndEnlargesTheOther) {
    const Picture src = GreyRow({0, 100, 200, 250});
    const Picture dst = Resized(ImgResizeAveraged, src, 2, 3);
    for (unsigned y = 0; y < 3; ++y) {
        EXPECT_EQ(dst.At(0, y)[0], 50);
        EXPECT_EQ(dst.At(1, y)[0], 225);
    }
    const Picture tall = Resized(ImgResizeAveraged, Transposed(src), 3, 2);
    for (unsigned x = 0; x < 3; ++x) {
        EXPECT_EQ(tall.At(x, 0)[0], 50);
        EXPECT_EQ(tall.At(x, 1)[0], 225);
    }
}

TEST(Resize, RejectsBadArguments) {
    // src is not const because the overlap case writes into it. There the 12 destination bytes
    // would start 3 bytes into the 48 of the source.
    Picture src(4, 4), dst(2, 2);
    for (ResizeFunction resize : {ImgResize, ImgResizeAveraged}) {
        EXPECT_EQ(resize(nullptr, 4, 4, dst.data(), 2, 2), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        EXPECT_EQ(resize(src.data(), 4, 4, nullptr, 2, 2), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        EXPECT_EQ(resize(src.data(), 4, 0, dst.data(), 2, 2), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        EXPECT_EQ(resize(src.data(), 4, 4, dst.data(), 2, 0), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        EXPECT_EQ(resize(src.data(), 4, 4, src.data() + 3, 2, 2), 0) << "overlapping buffers";
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        // Sizes beyond IMG_MAX_PIXELS are refused before any pixel is touched.
        EXPECT_EQ(resize(src.data(), 4, 4, dst.data(), 1u << 16, 1u << 16), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
        // Here the pixel count still fits in 64 bits but three times that does not, so the limit
        // has to be applied before the byte size is relied on.
        EXPECT_EQ(resize(src.data(), 0xFFFFFFFFu, 0xFFFFFFFFu, dst.data(), 2, 2), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
    }
}

// ---- Crop and resize ----------------------------------------------------------------------

// Takes the pixels out of a crop-resize handle and frees it.
Picture FromHandle(ImgHandle handle, unsigned w, unsigned h) {
    Picture p(w, h);
    // The owner is declared before the lock. Destruction runs in reverse order, so the memory is
    // unlocked before the handle is freed.
    const imgdll::OwnedHandle owned(handle);
    const imgdll::HandleLock bytes = owned.Lock();
    EXPECT_TRUE(bytes);
    EXPECT_EQ(bytes.size(), p.bytes.size());
    // The copy is skipped on a size mismatch, which would otherwise read or write past a buffer;
    // the EXPECT above has already recorded the failure.
    if (bytes.size() == p.bytes.size()) std::memcpy(p.data(), bytes.data(), p.bytes.size());
    return p;
}

// Left equal to right, and top equal to bottom, still means one pixel because the bounds are
// inclusive. In the second call the last pixel, (8, 6), is enlarged, and its neighbours outside
// the rectangle must not blend in.
TEST(CropResize, SinglePixelRectangle) {
    const Picture src = Noise(9, 7);
    const Picture one = FromHandle(ImgCropResize(src.data(), 9, 7, 4, 2, 4, 2, 1, 1), 1, 1);
    EXPECT_EQ(one.At(0, 0), src.At(4, 2));
    const Picture big = FromHandle(ImgCropResize(src.data(), 9, 7, 8, 6, 8, 6, 3, 2), 3, 2);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) EXPECT_EQ(big.At(x, y), src.At(8, 6));
}

// The inclusive corners 0,0 and 8,6 span 9 x 7 pixels, so the right and bottom arguments are the
// sizes minus one.
TEST(CropResize, WholePictureAtItsOwnSizeIsACopy) {
    const Picture src = Noise(9, 7);
    EXPECT_EQ(FromHandle(ImgCropResize(src.data(), 9, 7, 0, 0, 8, 6, 9, 7), 9, 7).bytes, src.bytes);
}

// A rectangle inside the picture at its own size: the rows are read with the picture's stride.
TEST(CropResize, InnerRectangleAtItsOwnSizeIsThatPartOfThePicture) {
    // Columns 3 to 27 and rows 2 to 15 make 25 x 14. Stepping by 25 pixels per row instead of the
    // picture's 31 would skew the result from the second row on.
    const Picture src = Noise(31, 17);
    const Picture part =
        FromHandle(ImgCropResize(src.data(), 31, 17, 3, 2, 27, 15, 25, 14), 25, 14);
    for (unsigned y = 0; y < 14; ++y)
        for (unsigned x = 0; x < 25; ++x) ASSERT_EQ(part.At(x, y), src.At(x + 3, y + 2));
}

// Both resizers at the picture's own size give the picture itself.
TEST(Resize, OwnSizeIsTheSamePicture) {
    // Equality is exact here: at a ratio of one, neither sampling nor averaging may blend in a
    // neighbour.
    for (const auto resize : {&ImgResize, &ImgResizeAveraged}) {
        for (const auto& [w, h] : {std::pair{1u, 1u}, {7u, 3u}, {130u, 97u}}) {
            const Picture src = Noise(w, h, w);
            Picture same(w, h);
            ASSERT_EQ(resize(src.data(), w, h, same.data(), w, h), 1);
            EXPECT_EQ(same.bytes, src.bytes) << w << " x " << h;
        }
    }
}

TEST(CropResize, RectangleIsInclusiveAndAveraged) {
    // Columns 2..5 of row 1..2, reduced to 2 x 1: each output averages a 2 x 2 block.
    Picture src(8, 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 8; ++x) src.Set(x, y, {uint8_t(x * 20), uint8_t(y * 40), 7});
    const Picture dst = FromHandle(ImgCropResize(src.data(), 8, 4, 2, 1, 5, 2, 2, 1), 2, 1);
    // Columns 2 and 3 hold red 40 and 60, mean 50; columns 4 and 5 hold 80 and 100, mean 90. Rows
    // 1 and 2 hold green 40 and 80, mean 60. Leaving out the right or bottom edge would change
    // these means.
    EXPECT_EQ(dst.At(0, 0), (Rgb{50, 60, 7}));
    EXPECT_EQ(dst.At(1, 0), (Rgb{90, 60, 7}));
}

// Clipping comes before scaling: -5..4 by -3..2 becomes 0..4 by 0..2, and that 5 x 3 part fills
// the whole output. Scaling the unclipped rectangle would squeeze ten columns into five.
TEST(CropResize, RectangleIsClippedToThePicture) {
    const Picture src = Noise(10, 6);
    const Picture clipped = FromHandle(ImgCropResize(src.data(), 10, 6, -5, -3, 4, 2, 5, 3), 5, 3);
    const Picture inside = FromHandle(ImgCropResize(src.data(), 10, 6, 0, 0, 4, 2, 5, 3), 5, 3);
    EXPECT_EQ(clipped.bytes, inside.bytes);
    const Picture beyond =
        FromHandle(ImgCropResize(src.data(), 10, 6, 6, 3, 1000, 1000, 4, 3), 4, 3);
    // The second rectangle clips to columns 6 to 9 and rows 3 to 5, exactly the 4 x 3 output, so
    // it must be a plain copy.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(beyond.At(x, y), src.At(6 + x, 3 + y));
}

TEST(CropResize, RejectsEmptyRectanglesAndBadSizes) {
    const Picture src = Noise(10, 6);
    struct Case {
        int left, top, right, bottom;
        unsigned w, h;
        int code;
    };
    // Left 10 is the first column past a picture 10 wide, and right -1 the last one before it. In
    // the final case right - left + 1 is 2^32, too large for 32 bits; the rectangle itself clips
    // to the whole picture, so the error expected is the one for the output size.
    const Case cases[] = {
        {5, 2, 4, 3, 2, 2, IMG_ERR_BAD_PARAM},                // left > right
        {1, 4, 3, 2, 2, 2, IMG_ERR_BAD_PARAM},                // top > bottom
        {10, 0, 20, 5, 2, 2, IMG_ERR_BAD_PARAM},              // right of the picture
        {-9, -9, -1, -1, 2, 2, IMG_ERR_BAD_PARAM},            // above and left of it
        {0, 0, 9, 5, 0, 2, IMG_ERR_BAD_PARAM},                // no width
        {0, 0, 9, 5, 1u << 16, 1u << 16, IMG_ERR_NO_MEMORY},  // over IMG_MAX_PIXELS
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFFu, 2, IMG_ERR_NO_MEMORY},
    };
    for (const Case& c : cases) {
        // A refusal returns no handle, so there is nothing to free here.
        EXPECT_EQ(ImgCropResize(src.data(), 10, 6, c.left, c.top, c.right, c.bottom, c.w, c.h),
                  nullptr);
        EXPECT_EQ(ImgGetLastError(), c.code) << c.left << "," << c.top << "," << c.right << ","
                                             << c.bottom << " -> " << c.w << "x" << c.h;
    }
    EXPECT_EQ(ImgCropResize(nullptr, 10, 6, 0, 0, 1, 1, 2, 2), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

// ---- Rotation -----------------------------------------------------------------------------

Picture Distinct3x2() {
    Picture p(3, 2);
    // Red and green hold the pixel's own coordinates, so a failed comparison shows where the
    // misplaced pixel came from.
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) p.Set(x, y, {uint8_t(x), uint8_t(y), uint8_t(10 * y + x)});
    return p;
}

// A turn code with the size the 3 x 2 picture has afterwards and the expected source of each
// output pixel.
struct RotationCase {
    const char* name;
    // Codes count clockwise quarter turns from one: 0 is 90 degrees, 1 is 180 and 2 is 270.
    int code;
    unsigned width, height;
    // Which source pixel (x, y) lands at each output pixel, rows top to bottom.
    std::vector<std::pair<unsigned, unsigned>> from;
};

class Rotate : public testing::TestWithParam<RotationCase> {};

TEST_P(Rotate, MovesEveryPixelToItsPlace) {
    const RotationCase& c = GetParam();
    const Picture src = Distinct3x2();
    Picture p = src;
    // The call takes the size before the turn and rearranges the pixels in the same buffer.
    ASSERT_EQ(ImgRotate(p.data(), 3, 2, c.code), 1);
    // The function sees only the bytes, so the test has to set the new size itself; until then At
    // would look up pixels with the old row length.
    p.width = c.width;
    p.height = c.height;
    for (unsigned i = 0; i < c.from.size(); ++i) {
        // Output pixels are numbered row by row. For the 90 degree turn, i = 3 at width 2 is pixel
        // (1, 1), which must come from source (1, 0).
        const auto [sx, sy] = c.from[i];
        EXPECT_EQ(p.At(i % c.width, i / c.width), src.At(sx, sy)) << "output pixel " << i;
    }
}

//   source    90 cw     180      270 cw
//   a b c     d a      f e d     c f
//   d e f     e b      c b a     b e
//             f c                a d
INSTANTIATE_TEST_SUITE_P(
    Codes, Rotate,
    testing::Values(
        RotationCase{"Clockwise90", 0, 2, 3, {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}},
        RotationCase{"Half", 1, 3, 2, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
        RotationCase{"Clockwise270", 2, 2, 3, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}}),
    [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

TEST(RotateRoundTrip, OppositeTurnsCancel) {
    const Picture src = Noise(301, 199, 9);  // large enough for several bands
    Picture p = src;
    ASSERT_EQ(ImgRotate(p.data(), 301, 199, 0), 1);
    // After the first quarter turn the picture is 199 wide and 301 high, so the sizes are passed
    // swapped. The half turns below keep the same size.
    ASSERT_EQ(ImgRotate(p.data(), 199, 301, 2), 1);
    EXPECT_EQ(p.bytes, src.bytes);
    ASSERT_EQ(ImgRotate(p.data(), 301, 199, 1), 1);
    ASSERT_EQ(ImgRotate(p.data(), 301, 199, 1), 1);
    EXPECT_EQ(p.bytes, src.bytes);
}

// Every turn of noise pictures, in place and into another buffer of exactly the picture's size,
// pixel for pixel against the turn's formula, on sizes that meet the tiles' and bands' edges:
// single pixels, one row or column, odd sides around the tile.
TEST(RotateRoundTrip, EveryPixelMatchesTheFormula) {
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1},     {2, 1},     {1, 2},     {3, 5},
                                                   {63, 65},   {64, 64},   {65, 63},   {127, 129},
                                                   {1, 10000}, {10000, 1}, {301, 199}, {130, 2000}};
    for (const auto& [w, h] : sizes) {
        const Picture src = Noise(w, h, w + h);
        for (const int code : {0, 1, 2}) {
            Picture inPlace = src;
            ASSERT_EQ(ImgRotate(inPlace.data(), w, h, code), 1);
            // Has no spare bytes after the picture, so a tile or band that writes too far leaves
            // the allocation.
            const auto into = std::make_unique<uint8_t[]>(src.bytes.size());
            ASSERT_EQ(ImgRotateInto(src.data(), w, h, code, into.get()), 1);
            // Once both outputs are known to be equal, checking the in-place one against the
            // formula covers them both.
            ASSERT_TRUE(std::equal(inPlace.bytes.begin(), inPlace.bytes.end(), into.get()));
            // Only the half turn keeps width and height; both quarter turns swap them.
            const unsigned outW = code == 1 ? w : h;
            inPlace.width = outW;
            inPlace.height = code == 1 ? h : w;
            // Ends both loops at the first wrong pixel, so that a broken turn gives one message
            // rather than thousands.
            bool same = true;
            for (unsigned y = 0; y < inPlace.height && same; ++y) {
                for (unsigned x = 0; x < outW && same; ++x) {
                    // On a 3 x 2 picture, output (0, 0) comes from (0, 1) for code 0, from (2, 1)
                    // for code 1 and from (2, 0) for code 2, matching the table of the small test
                    // above.
                    const Rgb expected = code == 0   ? src.At(y, h - 1 - x)
                                         : code == 1 ? src.At(w - 1 - x, h - 1 - y)
                                                     : src.At(w - 1 - y, x);
                    same = inPlace.At(x, y) == expected;
                    EXPECT_TRUE(same)
                        << w << " x " << h << " code " << code << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(RotateRoundTrip, RejectsBadCodesAndSizes) {
    Picture p = Distinct3x2();
    // The turn is given as a code, not in degrees, so 90 is as wrong as -1 and 3, the values next
    // to the valid range.
    for (int code : {-1, 3, 90}) {
        EXPECT_EQ(ImgRotate(p.data(), 3, 2, code), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    }
    // Since the turn works in place, a refused code must leave the caller's picture as it was.
    EXPECT_EQ(p.bytes, Distinct3x2().bytes);
    EXPECT_EQ(ImgRotate(nullptr, 3, 2, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // Into the picture itself, or into nothing.
    EXPECT_EQ(ImgRotateInto(p.data(), 3, 2, 0, p.data() + 3), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgRotateInto(p.data(), 3, 2, 0, nullptr), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // 2^40 pixels: the count is a multiple of 2^32 and would wrap to 0 in 32 bits, passing for an
    // empty picture.
    EXPECT_EQ(ImgRotate(p.data(), 1u << 20, 1u << 20, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
}

// ---- Fill and paste -----------------------------------------------------------------------

TEST(Fill, ColourRefHasRedInTheLowByte) {
    Picture p(5, 3);
    // The lowest byte, 0x99, is red, then 0x66 green and 0x33 blue. Pixels store red first, so
    // copying the number's bytes from the top down would swap red and blue.
    ASSERT_EQ(ImgFill(p.data(), 5, 3, 0, 0x00336699u), 1);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(p.At(x, y), (Rgb{0x99, 0x66, 0x33}));
    EXPECT_EQ(ImgFill(nullptr, 5, 3, 0, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

// Position of the source's top left corner in the destination; it may be negative or lie far
// outside.
struct PasteCase {
    const char* name;
    int x, y;
};

class PasteClipping : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteClipping, CopiesExactlyTheOverlap) {
    const PasteCase& c = GetParam();
    Picture dst(6, 5, 9);
    const Picture src = Noise(3, 4, 2);
    // Returns 1 even when nothing overlaps: a paste that falls wholly outside is a success that
    // changes nothing.
    ASSERT_EQ(ImgPaste(dst.data(), 6, 5, src.data(), 3, 4, c.x, c.y, 1.0), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Widened to 64 bits because the Extremes case subtracts INT32_MIN, and 0 + 2147483648
            // does not fit an int.
            const int64_t sx = int64_t{x} - c.x, sy = int64_t{y} - c.y;
            const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 4;
            // Outside the overlap the fill value 9 must survive, so writes beyond the clipped area
            // are caught too.
            const Rgb want = inside ? src.At(unsigned(sx), unsigned(sy)) : Rgb{9, 9, 9};
            EXPECT_EQ(dst.At(x, y), want) << x << "," << y;
        }
    }
}

// At (-2, -3) just one pixel remains: destination (0, 0) gets source (2, 3). At (4, 3) the last
// two columns and rows take the source's first 2 x 2 pixels. At x = 6 the source starts one column
// past the destination's right side.
INSTANTIATE_TEST_SUITE_P(
    Positions, PasteClipping,
    testing::Values(PasteCase{"Inside", 1, 1}, PasteCase{"TopLeftOut", -2, -3},
                    PasteCase{"BottomRightOut", 4, 3}, PasteCase{"LeftOnly", -1, 0},
                    PasteCase{"FullyOutside", 6, 0}, PasteCase{"FarOutside", -100, 50},
                    PasteCase{"Extremes", INT32_MIN, INT32_MAX}),
    [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

TEST(Paste, OpacityBlends) {
    struct Case {
        double opacity;
        uint8_t want;
    };
    // White over black makes the result 255 * opacity, rounded to the nearest: 127.5 becomes 128
    // and 63.75 becomes 64.
    for (const Case& c : {Case{0.0, 0}, Case{0.5, 128}, Case{1.0, 255}, Case{0.25, 64}}) {
        Picture dst(2, 2, 0);
        const Picture src(2, 2, 255);
        ASSERT_EQ(ImgPaste(dst.data(), 2, 2, src.data(), 2, 2, 0, 0, c.opacity), 1);
        for (uint8_t b : dst.bytes) EXPECT_EQ(b, c.want) << "opacity " << c.opacity;
    }
}

TEST(Paste, RejectsBadArguments) {
    Picture dst(4, 4), src(2, 2);
    // NaN needs its own case because both opacity < 0 and opacity > 1 are false for it, so a range
    // check built from those two would let it through.
    for (double opacity : {-0.1, 1.5, std::nan("")}) {
        EXPECT_EQ(ImgPaste(dst.data(), 4, 4, src.data(), 2, 2, 0, 0, opacity), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    }
    EXPECT_EQ(ImgPaste(dst.data(), 4, 4, nullptr, 2, 2, 0, 0, 1.0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // The source starts 6 bytes into the destination's 48, so pasting would read pixels it may
    // already have overwritten.
    EXPECT_EQ(ImgPaste(dst.data(), 4, 4, dst.data() + 6, 2, 2, 0, 0, 1.0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgPaste(dst.data(), 1u << 20, 1u << 20, src.data(), 2, 2, 0, 0, 1.0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
}

}  // namespace
