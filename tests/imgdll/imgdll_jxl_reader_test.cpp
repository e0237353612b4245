// ImgReadJxl and ImgReadJxlReduced on fixtures made with cjxl and with libjxl's encoder: exact
// lossless pixels, 10- and 16-bit samples rounded to 8, alpha over white, every orientation,
// bare codestream and container, reduced reads against block averages of the full read, damaged
// files and claimed sizes that must be refused.
#include "codec_test_support.h"
#include "netpbm_test_support.h"
#include "reader_findings.h"

#include <gtest/gtest.h>

#include <jxl/encode.h>

#include <climits>

namespace {

using namespace codec_test;

constexpr unsigned kWidth = 96;
constexpr unsigned kHeight = 64;

Decoded ReadReduced(const fs::path& file, unsigned minLongSide) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadJxlReduced(file.c_str(), &width, &height, minLongSide);
    return Take(handle, width, height);
}

bool CjxlInstalled() { return ToolInstalled("/usr/bin/cjxl"); }
#define SKIP_WITHOUT_CJXL() \
    if (!CjxlInstalled()) GTEST_SKIP() << "cjxl (package libjxl-tools) not installed"

// `source` encoded by cjxl with `options` into the scratch folder.
fs::path Cjxl(const ScratchDir& dir, const fs::path& source, const std::string& options) {
    fs::path file = dir.File("picture.jxl");
    if (!RunTool("/usr/bin/cjxl", Quoted(source) + " " + Quoted(file) + " " + options)) return {};
    return file;
}

struct SampleCase {
    const char* name;
    unsigned maxval;
    unsigned channels;
    const char* options;
    int largest;
    double mean;
};

// The smooth picture at `maxval`, written as PPM or PAM; `expected` gets its 8-bit samples over
// white (the rounded scaling libjxl does).
fs::path WriteSource(const ScratchDir& dir, const SampleCase& c, std::vector<uint8_t>& expected) {
    const std::vector<uint8_t> rgba = GradientWithAlpha(kWidth, kHeight);
    const std::vector<uint8_t> rgb = SmoothPicture(kWidth, kHeight);
    const std::vector<uint8_t>& base = c.channels == 4 ? rgba : rgb;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> eight;
    for (size_t i = 0; i < base.size(); ++i) {
        // Spread the 8-bit ramp over the deeper scale, with the low bits varying too.
        const unsigned deep = (base[i] * c.maxval + (i % 3) * (c.maxval / 255 / 2)) / 255;
        samples.push_back(static_cast<uint16_t>(std::min(deep, c.maxval)));
        eight.push_back(static_cast<uint8_t>(std::lround(samples.back() * 255.0 / c.maxval)));
    }
    expected = c.channels == 4 ? OverWhite(eight) : eight;
    fs::path source = dir.File(c.channels == 4 ? "source.pam" : "source.ppm");
    WriteNetpbm(source, kWidth, kHeight, c.channels, c.maxval, samples);
    return source;
}

TEST(JxlReader, PicturesDecodeToTheirSource) {
    SKIP_WITHOUT_CJXL();
    const SampleCase cases[] = {
        {"8-bit lossless", 255, 3, "-d 0", 0, 0.0},
        {"8-bit lossless in a container", 255, 3, "-d 0 --container=1", 0, 0.0},
        {"16-bit lossless", 65535, 3, "-d 0", 1, 0.5},
        {"8-bit with alpha", 255, 4, "-d 0", 1, 0.5},
        {"8-bit lossy (XYB)", 255, 3, "-d 1", 32, 1.5},
        {"16-bit lossy with alpha", 65535, 4, "-d 1", 32, 1.5},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        std::vector<uint8_t> expected;
        const fs::path file = Cjxl(dir, WriteSource(dir, c, expected), c.options);
        ASSERT_FALSE(file.empty());
        const Decoded decoded = Read(ImgReadJxl, file);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        EXPECT_EQ(Outcome(decoded), "ok 96x64");
        const Difference d = Compare(decoded.rgb, expected);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
    }
}

// A w x h picture of `bits`-bit samples (R G B, or R G B A with `channels` 4) coded losslessly
// by libjxl with `orientation` (1-8, as EXIF's). libjxl takes 16-bit input on the full 16-bit
// scale and rounds it to `bits`.
std::vector<uint8_t> EncodeWithLibjxl(const std::vector<uint16_t>& samples, unsigned width,
                                      unsigned height, unsigned channels, unsigned bits,
                                      int orientation) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = width;
    info.ysize = height;
    info.bits_per_sample = bits;
    info.uses_original_profile = JXL_TRUE;
    info.orientation = static_cast<JxlOrientation>(orientation);
    if (channels == 4) {
        info.num_extra_channels = 1;
        info.alpha_bits = bits;
    }
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    std::vector<uint16_t> fullScale;
    fullScale.reserve(samples.size());
    const unsigned top = (1u << bits) - 1;
    for (const uint16_t v : samples) fullScale.push_back(static_cast<uint16_t>(v * 65535u / top));
    const JxlPixelFormat format = {channels, JXL_TYPE_UINT16, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> out(size_t{1} << 20);
    bool ok = JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS &&
              JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    ok = ok && JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS &&
         JxlEncoderAddImageFrame(settings, &format, fullScale.data(), fullScale.size() * 2) ==
             JXL_ENC_SUCCESS;
    JxlEncoderCloseInput(encoder);
    uint8_t* next = out.data();
    size_t left = out.size();
    ok = ok && JxlEncoderProcessOutput(encoder, &next, &left) == JXL_ENC_SUCCESS;
    JxlEncoderDestroy(encoder);
    if (!ok) return {};
    out.resize(out.size() - left);
    return out;
}

// 10- and 12-bit samples (cjxl 0.7 misreads PPM files of such depths, so libjxl's encoder makes
// these) come out rounded to 8 bits, alpha composited over white after the rounding.
TEST(JxlReader, DeepSamplesAreRoundedToEightBits) {
    const ScratchDir dir;
    for (const unsigned bits : {10u, 12u}) {
        for (const unsigned channels : {3u, 4u}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const unsigned top = (1u << bits) - 1;
            std::vector<uint16_t> samples;
            std::vector<uint8_t> eight;
            for (unsigned i = 0; i < kWidth * kHeight * channels; ++i) {
                samples.push_back(static_cast<uint16_t>(i * 37 % (top + 1)));
                eight.push_back(static_cast<uint8_t>(std::lround(samples.back() * 255.0 / top)));
            }
            const fs::path file = dir.File("deep.jxl");
            const std::vector<uint8_t> bytes =
                EncodeWithLibjxl(samples, kWidth, kHeight, channels, bits, 1);
            ASSERT_FALSE(bytes.empty());
            WriteBytes(file, bytes);
            const Decoded decoded = Read(ImgReadJxl, file);
            ASSERT_EQ(Outcome(decoded), "ok 96x64");
            const Difference d = Compare(decoded.rgb, channels == 4 ? OverWhite(eight) : eight);
            EXPECT_LE(d.largest, 1);
            EXPECT_LE(d.mean, 0.5);
        }
    }
}

// Where displayed pixel (x, y) comes from in the stored w x h picture, for each orientation.
std::pair<unsigned, unsigned> StoredPixel(int orientation, unsigned x, unsigned y, unsigned w,
                                          unsigned h) {
    switch (orientation) {
        case 2: return {w - 1 - x, y};
        case 3: return {w - 1 - x, h - 1 - y};
        case 4: return {x, h - 1 - y};
        case 5: return {y, x};
        case 6: return {y, h - 1 - x};
        case 7: return {w - 1 - y, h - 1 - x};
        case 8: return {w - 1 - y, x};
        default: return {x, y};
    }
}

TEST(JxlReader, EveryOrientationIsApplied) {
    const unsigned w = 5, h = 3;
    std::vector<uint8_t> stored;
    for (unsigned i = 0; i < w * h; ++i) {
        stored.insert(stored.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(200 - i),
                                     static_cast<uint8_t>(i % 2 * 255)});
    }
    const ScratchDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const fs::path file = dir.File("oriented.jxl");
        const std::vector<uint8_t> bytes =
            EncodeWithLibjxl({stored.begin(), stored.end()}, w, h, 3, 8, orientation);
        ASSERT_FALSE(bytes.empty());
        WriteBytes(file, bytes);
        const Decoded decoded = Read(ImgReadJxl, file);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        const bool swapped = orientation >= 5;
        ASSERT_EQ(decoded.width, swapped ? h : w);
        ASSERT_EQ(decoded.height, swapped ? w : h);
        for (unsigned y = 0; y < decoded.height; ++y) {
            for (unsigned x = 0; x < decoded.width; ++x) {
                const auto [sx, sy] = StoredPixel(orientation, x, y, w, h);
                for (unsigned c = 0; c < 3; ++c) {
                    EXPECT_EQ(decoded.rgb[(y * decoded.width + x) * 3 + c],
                              stored[(sy * w + sx) * 3 + c])
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

// The reduced read averages the stripes libjxl hands out in k x k blocks, exactly as the other
// reduced readers do.
TEST(JxlReader, ReducedReadIsTheBlockAverageOfTheFullRead) {
    SKIP_WITHOUT_CJXL();
    const SampleCase cases[] = {
        {"lossless", 255, 3, "-d 0", 0, 0},
        {"lossless with alpha", 255, 4, "-d 0", 0, 0},
        {"lossy", 255, 3, "-d 2", 0, 0},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        std::vector<uint8_t> expected;
        const fs::path file = Cjxl(dir, WriteSource(dir, c, expected), c.options);
        ASSERT_FALSE(file.empty());
        const Decoded full = Read(ImgReadJxl, file);
        ASSERT_TRUE(full.ok());
        const Decoded reduced = ReadReduced(file, 20);
        ASSERT_EQ(Outcome(reduced), "ok 24x16");
        EXPECT_EQ(reduced.rgb, BlockAverage(full.rgb, kWidth, kHeight, 4));
        EXPECT_EQ(ReadReduced(file, UINT_MAX).rgb, full.rgb);
    }
}

// Reduced by eight or more, a lossy file larger than one group stops at its eighth-size (DC)
// picture, as a JPEG read at 1/8 does: within a few levels of the full read's block average.
TEST(JxlReader, ReadReducedByEightTakesTheDcPicture) {
    SKIP_WITHOUT_CJXL();
    constexpr unsigned kLargeWidth = 768, kLargeHeight = 512;
    const ScratchDir dir;
    const fs::path source = dir.File("large.ppm");
    WriteNetpbm(source, kLargeWidth, kLargeHeight, 3, 255,
                Widened(SmoothPicture(kLargeWidth, kLargeHeight)));
    const fs::path file = Cjxl(dir, source, "-d 2");
    ASSERT_FALSE(file.empty());
    const Decoded full = Read(ImgReadJxl, file);
    ASSERT_TRUE(full.ok());
    for (const unsigned factor : {8u, 16u}) {
        SCOPED_TRACE(factor);
        const Decoded reduced = ReadReduced(file, kLargeWidth / factor);
        ASSERT_EQ(reduced.width, kLargeWidth / factor);
        const Difference d =
            Compare(reduced.rgb, BlockAverage(full.rgb, kLargeWidth, kLargeHeight, factor));
        std::printf("reduced by %u: largest difference %d, mean %.2f\n", factor, d.largest, d.mean);
        EXPECT_LE(d.largest, 8);
        EXPECT_LE(d.mean, 1.5);
    }
}

// A bare codestream whose size header claims a square picture of `side` pixels a side (side - 1
// below 2^18), with default image metadata and nothing after it.
std::vector<uint8_t> CodestreamClaiming(uint32_t side) {
    // Bits, least significant first: div8 0, selector 2 (18 bits), side - 1, ratio 1 (square),
    // all_default 1.
    uint64_t bits = 0;
    unsigned at = 0;
    auto put = [&](uint64_t value, unsigned count) {
        bits |= value << at;
        at += count;
    };
    put(0, 1);
    put(2, 2);
    put(side - 1, 18);
    put(1, 3);
    put(1, 1);
    std::vector<uint8_t> bytes = {0xFF, 0x0A};
    for (unsigned i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (i * 8)));
    bytes.resize(bytes.size() + 16, 0);
    return bytes;
}

TEST(JxlReader, DamagedFilesAndHugeClaimsAreRefused) {
    SKIP_WITHOUT_CJXL();
    const ScratchDir dir;
    std::vector<uint8_t> expected;
    const fs::path file =
        Cjxl(dir, WriteSource(dir, {"lossy", 255, 3, "", 0, 0}, expected), "-d 1");
    ASSERT_FALSE(file.empty());
    const std::vector<uint8_t> whole = FileBytes(file);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"cut in half",
         {whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)},
         IMG_ERR_FILE_READ},
        {"signature only", {0xFF, 0x0A}, IMG_ERR_FILE_READ},
        {"not a JPEG XL file", reader_findings::Hex("89504e470d0a1a0a"), IMG_ERR_FILE_READ},
        {"codestream claiming 2^30 pixels", CodestreamClaiming(1u << 15), IMG_ERR_NO_MEMORY},
        {"codestream claiming 2^36 pixels", CodestreamClaiming(1u << 18), IMG_ERR_NO_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path damaged = dir.File("damaged.jxl");
        WriteBytes(damaged, c.bytes);
        EXPECT_EQ(Read(ImgReadJxl, damaged).code, c.code);
        EXPECT_EQ(ReadReduced(damaged, 8).code, c.code);
    }
    EXPECT_EQ(Read(ImgReadJxl, dir.File("missing.jxl")).code, IMG_ERR_FILE_OPEN);
    {
        const ProgressProbe probe;
        EXPECT_TRUE(Read(ImgReadJxl, file).ok());
        EXPECT_EQ(ProgressProbe::lastDone, ProgressProbe::lastTotal);
    }
    const ProgressProbe stopAtOnce(/*stop=*/1);
    EXPECT_EQ(Read(ImgReadJxl, file).code, IMG_ERR_CANCELLED);
}

}  // namespace
