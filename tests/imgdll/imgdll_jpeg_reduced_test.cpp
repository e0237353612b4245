// ImgReadJpegReduced: the scale it picks, the exact aspect, EXIF orientation and colours.
#include "codec_test_support.h"
#include "jpeg_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using namespace codec_test;

// The reader call is a statement of its own because the evaluation order of function arguments is
// unspecified: nested inside Take(), width and height could be passed on while they are still 0.
Decoded ReadReduced(const fs::path& file, unsigned minLongSide) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadJpegReduced(file.string().c_str(), &width, &height, minLongSide);
    return Take(handle, width, height);
}

// Interleaved RGB with no row padding. Widening width to size_t first keeps the whole product out
// of unsigned arithmetic. The length is a multiple of 3, so i + 2 stays in range; 64 x 48 gives
// 9216 bytes.
std::vector<uint8_t> Flat(unsigned width, unsigned height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    return rgb;
}

// minLongSide is a lower bound on the longer side of the result, whichever side that is, and not a
// size to hit exactly.
struct ReductionCase {
    unsigned width, height, minLongSide;
    unsigned expectedWidth, expectedHeight;
};

class JpegReduction : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(JpegReduction, PicksTheSmallestExactScaleKeepingTheLongSide) {
    const ReductionCase& c = GetParam();
    ScratchDir dir;
    const auto file = dir.File("photo.jpg");
    WriteBytes(file, EncodeJpegFixture(Flat(c.width, c.height, 200, 60, 30), c.width, c.height));
    const Decoded decoded = ReadReduced(file, c.minLongSide);
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    EXPECT_EQ(decoded.width, c.expectedWidth);
    EXPECT_EQ(decoded.height, c.expectedHeight);
    // The pixel buffer has to match the reported size exactly, three bytes per pixel with no
    // padding at row ends.
    ASSERT_EQ(decoded.rgb.size(), size_t{c.expectedWidth} * c.expectedHeight * 3);
}

// The scales are eighths. For 64 x 48 and a minimum of 17, 2/8 gives only 16, so 3/8 is taken: 24
// x 18. A minimum of 57 rules out 7/8 (56) and leaves full size, as does UINT_MAX, which no scale
// can reach.
INSTANTIATE_TEST_SUITE_P(
    Scales, JpegReduction,
    ::testing::Values(ReductionCase{64, 48, 8, 8, 6}, ReductionCase{64, 48, 16, 16, 12},
                      ReductionCase{64, 48, 17, 24, 18}, ReductionCase{64, 48, 33, 40, 30},
                      ReductionCase{64, 48, 57, 64, 48}, ReductionCase{64, 48, UINT_MAX, 64, 48},
                      // 65 is odd: no scale keeps the aspect exactly.
                      ReductionCase{65, 48, 1, 65, 48}, ReductionCase{65, 48, 8, 65, 48},
                      // 36 x 20 divides by 4 but not by 8.
                      ReductionCase{36, 20, 1, 9, 5},
                      // Portrait: the long side is the height.
                      ReductionCase{48, 64, 16, 12, 16}));

// The minimum equals the long side, and 7/8 would give 56, so full scale is the only choice left.
// The pixels must then match the plain reader byte for byte.
TEST(JpegReduction, FullScaleEqualsImgReadJpeg) {
    ScratchDir dir;
    const auto file = dir.File("photo.jpg");
    WriteBytes(file, EncodeJpegFixture(GradientPicture(64, 48), 64, 48));
    const Decoded full = Read(ImgReadJpeg, file);
    const Decoded same = ReadReduced(file, 64);
    ASSERT_TRUE(full.ok() && same.ok());
    EXPECT_EQ(same.width, 64u);
    EXPECT_EQ(same.rgb, full.rgb);
}

TEST(JpegReduction, FlatColourKeepsItsColour) {
    ScratchDir dir;
    const auto file = dir.File("flat.jpg");
    WriteBytes(file, EncodeJpegFixture(Flat(64, 48, 200, 60, 30), 64, 48));
    const Decoded full = Read(ImgReadJpeg, file);
    ASSERT_TRUE(full.ok());
    // These minimums select 1/8, 2/8 and 3/8 of the 64-pixel side.
    for (unsigned min : {8u, 16u, 17u}) {
        const Decoded reduced = ReadReduced(file, min);
        ASSERT_TRUE(reduced.ok()) << Outcome(reduced);
        for (size_t i = 0; i < reduced.rgb.size(); ++i) {
            // The reference is the first pixel of the full read, with i % 3 picking the channel,
            // because JPEG coding may already have shifted 200, 60, 30 slightly. One pixel is
            // enough since the picture is flat.
            ASSERT_LE(std::abs(int{reduced.rgb[i]} - int{full.rgb[i % 3]}), 2)
                << "min " << min << " byte " << i;
        }
    }
}

// APP1 "Exif\0\0" + a little-endian TIFF header and IFD0 with one Orientation entry.
std::vector<uint8_t> ExifOrientation(uint8_t orientation) {
    // The orientation is the low byte of a little-endian value, so one byte holds the whole range
    // 1 to 8.
    return {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,          0, 8, 0, 0, 0, 1, 0,
            0x12, 0x01, 3,   0,   1, 0, 0,   0,   orientation, 0, 0, 0, 0, 0, 0, 0};
}

TEST(JpegReduction, ExifOrientationIsAppliedToTheReducedPicture) {
    // 64 x 48, left half red, right half blue; orientation 6 turns it a quarter clockwise, so
    // the upright picture is 48 x 64 with red on top.
    std::vector<uint8_t> rgb(64 * 48 * 3);
    for (unsigned y = 0; y < 48; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            // Green is never written; it stays 0 from the vector's initialisation.
            uint8_t* p = &rgb[(y * 64 + x) * 3];
            p[0] = x < 32 ? 255 : 0;
            p[2] = x < 32 ? 0 : 255;
        }
    }
    JpegFixtureOptions options;
    options.quality = 100;
    options.app1 = ExifOrientation(6);
    ScratchDir dir;
    const auto file = dir.File("turned.jpg");
    WriteBytes(file, EncodeJpegFixture(rgb, 64, 48, options));

    // The stored 64 x 48 picture is reduced by 2/8 to 16 x 12, and the quarter turn makes that 12
    // x 16.
    const Decoded reduced = ReadReduced(file, 16);
    ASSERT_TRUE(reduced.ok()) << Outcome(reduced);
    ASSERT_EQ(reduced.width, 12u);
    ASSERT_EQ(reduced.height, 16u);
    // The colours meet between rows 7 and 8. Rows 2 and 13, at column 6 of 12, lie well away from
    // that edge, where chroma subsampling and scaling mix red and blue.
    const uint8_t* top = &reduced.rgb[(2 * 12 + 6) * 3];
    const uint8_t* bottom = &reduced.rgb[(13 * 12 + 6) * 3];
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
}

TEST(JpegReduction, ErrorsAreThoseOfImgReadJpeg) {
    unsigned width = 0, height = 0;
    EXPECT_EQ(ImgReadJpegReduced(nullptr, &width, &height, 8), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    ScratchDir dir;
    EXPECT_EQ(ImgReadJpegReduced(dir.File("missing.jpg").string().c_str(), &width, &height, 8),
              nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_FILE_OPEN);
    const auto foreign = dir.File("foreign.jpg");
    WriteBytes(foreign, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_EQ(ImgReadJpegReduced(foreign.string().c_str(), &width, &height, 8), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_JPEG);

    // 64000 x 64000 is over the library's size limit even though 1/8 of it is not.
    std::vector<uint8_t> bytes = EncodeJpegFixture(GradientPicture(16, 16), 16, 16);
    const uint8_t marker[2] = {0xFF, 0xC0};
    // The offsets below count from the 0xFF of the marker: two marker bytes, two of length and one
    // of precision come before the height. The assertion stops the patch from writing past the end
    // if no such marker is found.
    auto sof = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, bytes.end());
    sof[5] = 0xFA, sof[6] = 0x00, sof[7] = 0xFA, sof[8] = 0x00;  // height, width
    const auto huge = dir.File("huge.jpg");
    WriteBytes(huge, bytes);
    // A minimum of 256 would allow 1/8, which is 8000 x 8000, so this passes only if the limit is
    // applied to the full size in the header.
    EXPECT_EQ(ReadReduced(huge, 256).code, IMG_ERR_NO_MEMORY);
}

}  // namespace
