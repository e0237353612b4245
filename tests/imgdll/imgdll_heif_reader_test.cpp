// ImgReadHeif and ImgReadHeifReduced on HEIC and AVIF files made in the test's folder: pixels
// within the codecs' tolerance, deep samples, alpha over white, rotation and mirror, reduced
// reads against block averages of the full read, and damaged or lying files.
#include "codec_test_support.h"
#include "heif_test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

using namespace codec_test;
using namespace heif_test;

constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 48;

// Lossy coding at quality 95 stays this close inside uniform areas.
constexpr int kTolerance = 10;

enum class Source { kRgb8, kRgb16, kRgba8 };

struct EncodedCase {
    const char* name;
    bool avifenc;  // made by avifenc instead of heif-enc
    const char* options;
    Source source;
    int bits;  // what the file must hold, checked so the case tests what it says
};

// The quarters picture as RGBA: top right fully transparent, bottom left half transparent.
std::vector<uint8_t> QuartersWithAlpha() {
    const auto rgb = QuartersPicture(kWidth, kHeight);
    std::vector<uint8_t> rgba;
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const uint8_t* pixel = &rgb[(size_t{y} * kWidth + x) * 3];
            rgba.insert(rgba.end(), pixel, pixel + 3);
            const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
            rgba.push_back(right && !bottom ? 0 : (!right && bottom ? 128 : 255));
        }
    }
    return rgba;
}

// The colour each quarter must show: over white where the source has alpha.
std::array<std::array<int, 3>, 4> ExpectedQuarters(Source source) {
    std::array<std::array<int, 3>, 4> expected{};
    for (int q = 0; q < 4; ++q) {
        const int alpha = source != Source::kRgba8 ? 255 : (q == 1 ? 0 : (q == 2 ? 128 : 255));
        for (int c = 0; c < 3; ++c) {
            expected[q][c] = 255 - ((255 - kQuarterColours[q][c]) * alpha + 127) / 255;
        }
    }
    return expected;
}

// Every pixel at least 4 pixels inside its quarter is within kTolerance of the quarter's colour.
void ExpectQuarters(const Decoded& decoded, const std::array<std::array<int, 3>, 4>& expected) {
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    const unsigned w = decoded.width, h = decoded.height;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const unsigned dx = std::min(x % (w / 2), w / 2 - 1 - x % (w / 2));
            const unsigned dy = std::min(y % (h / 2), h / 2 - 1 - y % (h / 2));
            if (dx < 4 || dy < 4) continue;
            const auto& want = expected[(y >= h / 2 ? 2 : 0) + (x >= w / 2)];
            const uint8_t* got = PixelAt(decoded, x, y);
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(got[c], want[c], kTolerance) << "pixel " << x << "," << y;
            }
        }
    }
}

int LumaBits(const fs::path& file) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    int bits = -1;
    if (heif_context_read_from_file(context, file.string().c_str(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        bits = heif_image_handle_get_luma_bits_per_pixel(handle);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return bits;
}

// libheif's own decoding of a deep file's samples, each rounded to 8 bits: what the reader must
// give exactly (truncating would be off by one in a quarter of the samples).
std::vector<uint8_t> DeepSamplesRounded(const fs::path& file) {
    std::vector<uint8_t> rgb;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_file(context, file.string().c_str(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE,
                          nullptr)
                .code == heif_error_Ok) {
        const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
        const unsigned max = (1U << bits) - 1;
        const int width = heif_image_get_primary_width(image);
        const int height = heif_image_get_primary_height(image);
        int stride = 0;
        const uint8_t* plane =
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 3; ++x) {
                const uint8_t* sample = plane + y * stride + x * 2;
                const unsigned value = sample[0] | unsigned{sample[1]} << 8;
                rgb.push_back(static_cast<uint8_t>((value * 255 + max / 2) / max));
            }
        }
    }
    if (image != nullptr) heif_image_release(image);
    if (handle != nullptr) heif_image_handle_release(handle);
    heif_context_free(context);
    return rgb;
}

// Makes the case's file in `dir`; empty path when heif-enc failed.
fs::path MakeEncoded(const ScratchDir& dir, const EncodedCase& c) {
    const fs::path png = dir.File(std::string(c.name) + ".png");
    fs::path out = dir.File(std::string(c.name) + ".heif");
    bool written = false;
    switch (c.source) {
        case Source::kRgb8:
            written = WritePng8(png, QuartersPicture(kWidth, kHeight), kWidth, kHeight, 3);
            break;
        case Source::kRgb16:
            written = WritePng16(png, QuartersPicture(kWidth, kHeight), kWidth, kHeight);
            break;
        case Source::kRgba8:
            written = WritePng8(png, QuartersWithAlpha(), kWidth, kHeight, 4);
            break;
    }
    if (!written) return {};
    if (!(c.avifenc ? AvifEnc(c.options, png, out) : HeifEnc(c.options, png, out))) return {};
    return out;
}

TEST(HeifReader, DecodesWhatHeifEncWrote) {
    if (!HaveHeifEnc() || !HaveAvifEnc()) {
        GTEST_SKIP() << "heif-enc (libheif-examples) or avifenc (libavif-bin) is not installed";
    }
    const EncodedCase cases[] = {
        {"heic", false, "-q 95", Source::kRgb8, 8},
        {"avif", false, "-A -q 95", Source::kRgb8, 8},
        {"heic-10-bit", false, "-b 10 -q 95", Source::kRgb16, 10},
        {"avif-10-bit", true, "-d 10 --min 0 --max 10", Source::kRgb16, 10},
        {"avif-12-bit-420", true, "-d 12 -y 420 --min 0 --max 10", Source::kRgb16, 12},
        {"heic-alpha", false, "-q 95", Source::kRgba8, 8},
        {"avif-alpha", false, "-A -q 95", Source::kRgba8, 8},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = MakeEncoded(dir, c);
        ASSERT_FALSE(file.empty()) << "heif-enc failed";
        ASSERT_EQ(LumaBits(file), c.bits);
        const Decoded decoded = Read(ImgReadHeif, file);
        ASSERT_EQ(Outcome(decoded), "ok 64x48");
        ExpectQuarters(decoded, ExpectedQuarters(c.source));
        if (c.bits > 8) {
            EXPECT_EQ(decoded.rgb, DeepSamplesRounded(file));
        }
    }
}

// Where displayed pixel (x, y) of a picture stored as width x height comes from, for each EXIF
// orientation.
std::pair<unsigned, unsigned> StoredPoint(int orientation, unsigned x, unsigned y, unsigned width,
                                          unsigned height) {
    switch (orientation) {
        case 2: return {width - 1 - x, y};
        case 3: return {width - 1 - x, height - 1 - y};
        case 4: return {x, height - 1 - y};
        case 5: return {y, x};
        case 6: return {y, height - 1 - x};
        case 7: return {width - 1 - y, height - 1 - x};
        case 8: return {width - 1 - y, x};
        default: return {x, y};
    }
}

TEST(HeifReader, AppliesRotationAndMirror) {
    constexpr unsigned kStoredWidth = 64, kStoredHeight = 32;
    const auto stored = QuartersPicture(kStoredWidth, kStoredHeight);
    struct Case {
        heif_compression_format format;
        int orientation;
    };
    const Case cases[] = {{heif_compression_AV1, 1},  {heif_compression_AV1, 2},
                          {heif_compression_AV1, 3},  {heif_compression_AV1, 4},
                          {heif_compression_AV1, 5},  {heif_compression_AV1, 6},
                          {heif_compression_AV1, 7},  {heif_compression_AV1, 8},
                          {heif_compression_HEVC, 6}, {heif_compression_HEVC, 7}};
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", orientation " +
                     std::to_string(c.orientation));
        const fs::path file = dir.File("oriented-" + std::to_string(c.format) + "-" +
                                       std::to_string(c.orientation) + ".heif");
        ASSERT_TRUE(
            EncodeOriented(file, stored, kStoredWidth, kStoredHeight, c.format, c.orientation));
        const Decoded decoded = Read(ImgReadHeif, file);
        const bool turned = c.orientation >= 5;
        ASSERT_EQ(decoded.width, turned ? kStoredHeight : kStoredWidth) << Outcome(decoded);
        ASSERT_EQ(decoded.height, turned ? kStoredWidth : kStoredHeight);
        // The centre of each displayed quarter shows the stored quarter it maps to.
        for (const unsigned fy : {1U, 3U}) {
            for (const unsigned fx : {1U, 3U}) {
                const unsigned x = decoded.width * fx / 4, y = decoded.height * fy / 4;
                const auto [sx, sy] = StoredPoint(c.orientation, x, y, kStoredWidth, kStoredHeight);
                const uint8_t* want = &stored[(size_t{sy} * kStoredWidth + sx) * 3];
                const uint8_t* got = PixelAt(decoded, x, y);
                for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], kTolerance);
            }
        }
    }
}

TEST(HeifReader, ReducedReadIsTheFullReadAveragedInBlocks) {
    if (!HaveHeifEnc()) GTEST_SKIP() << "heif-enc (libheif-examples) is not installed";
    ScratchDir dir;
    const auto picture = GradientPicture(kWidth, kHeight);
    ASSERT_TRUE(WritePng8(dir.File("gradient.png"), picture, kWidth, kHeight, 3));
    for (const char* options : {"-q 90", "-A -q 90"}) {
        SCOPED_TRACE(options);
        const fs::path file = dir.File("gradient.heif");
        ASSERT_TRUE(HeifEnc(options, dir.File("gradient.png"), file));
        const Decoded full = Read(ImgReadHeif, file);
        ASSERT_TRUE(full.ok());
        struct Case {
            unsigned min_long_side;
            unsigned factor;
        };
        // gcd(64, 48) = 16: the largest divisor that keeps the long side.
        for (const Case c :
             {Case{16, 4}, Case{30, 2}, Case{64, 1}, Case{UINT_MAX, 1}, Case{1, 16}}) {
            SCOPED_TRACE("min_long_side " + std::to_string(c.min_long_side));
            unsigned width = 0, height = 0;
            ImgHandle handle =
                ImgReadHeifReduced(file.string().c_str(), &width, &height, c.min_long_side);
            const Decoded reduced = Take(handle, width, height);
            ASSERT_EQ(reduced.width, kWidth / c.factor) << Outcome(reduced);
            ASSERT_EQ(reduced.height, kHeight / c.factor);
            for (unsigned y = 0; y < reduced.height; ++y) {
                for (unsigned x = 0; x < reduced.width; ++x) {
                    for (int ch = 0; ch < 3; ++ch) {
                        unsigned sum = 0;
                        for (unsigned by = 0; by < c.factor; ++by) {
                            for (unsigned bx = 0; bx < c.factor; ++bx) {
                                sum += PixelAt(full, x * c.factor + bx, y * c.factor + by)[ch];
                            }
                        }
                        const double mean = double(sum) / (c.factor * c.factor);
                        ASSERT_NEAR(PixelAt(reduced, x, y)[ch], mean, 0.5 + 1e-9)
                            << "at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// The file with every "ispe" box (the image's claimed size) rewritten.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
    const char tag[] = "ispe";
    for (size_t i = 0; i + 16 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], tag, 4) != 0) continue;
        // Box type, version and flags, then width and height, big-endian.
        for (int b = 0; b < 4; ++b) {
            bytes[i + 8 + b] = static_cast<uint8_t>(width >> (24 - 8 * b));
            bytes[i + 12 + b] = static_cast<uint8_t>(height >> (24 - 8 * b));
        }
    }
    return bytes;
}

struct ChildOutcome {
    int code = -1;
    long peak_kib = 0;
};

// Reads `file` in a child process and reports its error code and peak resident memory.
ChildOutcome ReadInChild(const fs::path& file) {
    const pid_t child = fork();
    if (child == 0) {
        unsigned width = 0, height = 0;
        ImgHandle handle = ImgReadHeif(file.string().c_str(), &width, &height);
        const int code = handle != nullptr ? 100 : ImgGetLastError();
        ImgHandleFree(handle);
        _exit(code);
    }
    ChildOutcome outcome;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        outcome.code = WEXITSTATUS(status);
        outcome.peak_kib = usage.ru_maxrss;
    }
    return outcome;
}

TEST(HeifReader, RefusesGiantClaimsWithoutAllocatingForThem) {
    if (!HaveHeifEnc()) GTEST_SKIP() << "heif-enc (libheif-examples) is not installed";
    ScratchDir dir;
    ASSERT_TRUE(
        WritePng8(dir.File("small.png"), QuartersPicture(kWidth, kHeight), kWidth, kHeight, 3));
    struct Case {
        const char* options;
        uint32_t width, height;
        int code;
    };
    const Case cases[] = {
        // 2^30 pixels: over the library's cap and libheif's side limit.
        {"-q 50", 32768, 32768, IMG_ERR_NO_MEMORY},
        {"-A -q 50", 32768, 32768, IMG_ERR_NO_MEMORY},
        // Within the cap, but from a file of a few hundred bytes.
        {"-q 50", 16384, 16000, IMG_ERR_FILE_READ},
        {"-A -q 50", 16384, 16000, IMG_ERR_FILE_READ},
        // A claim a little larger than the picture coded in the file.
        {"-q 50", 96, 64, IMG_ERR_FILE_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " claiming " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const fs::path encoded = dir.File("small.heif");
        ASSERT_TRUE(HeifEnc(c.options, dir.File("small.png"), encoded));
        const fs::path lying = dir.File("lying.heif");
        WriteBytes(lying, WithClaimedSize(FileBytes(encoded), c.width, c.height));
        const ChildOutcome outcome = ReadInChild(lying);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_LT(outcome.peak_kib, 64 * 1024);
    }
}

TEST(HeifReader, DamagedOrForeignFilesAreReadErrors) {
    if (!HaveHeifEnc()) GTEST_SKIP() << "heif-enc (libheif-examples) is not installed";
    ScratchDir dir;
    ASSERT_TRUE(
        WritePng8(dir.File("small.png"), QuartersPicture(kWidth, kHeight), kWidth, kHeight, 3));
    for (const char* options : {"-q 80", "-A -q 80"}) {
        SCOPED_TRACE(options);
        const fs::path encoded = dir.File("whole.heif");
        ASSERT_TRUE(HeifEnc(options, dir.File("small.png"), encoded));
        const auto bytes = FileBytes(encoded);
        ASSERT_GT(bytes.size(), 200u);
        for (const size_t keep :
             {size_t{0}, size_t{11}, size_t{40}, size_t{120}, bytes.size() / 2, bytes.size() - 1}) {
            SCOPED_TRACE("first " + std::to_string(keep) + " bytes");
            const fs::path cut = dir.File("cut.heif");
            WriteBytes(cut, {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep)});
            EXPECT_EQ(Outcome(Read(ImgReadHeif, cut)), "error 3");
        }
    }
    // Another format's file.
    EXPECT_EQ(Outcome(Read(ImgReadHeif, dir.File("small.png"))), "error 3");
}

TEST(HeifReader, ArgumentsFileErrorsAndCancelling) {
    ScratchDir dir;
    unsigned width = 0, height = 0;
    EXPECT_EQ(ImgReadHeif(nullptr, &width, &height), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgReadHeifReduced(dir.File("x.heic").string().c_str(), nullptr, &height, 10),
              nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(Outcome(Read(ImgReadHeif, dir.File("missing.heic"))), "error 2");
    EXPECT_EQ(Outcome(Read(ImgReadHeif, dir.path())), "error 2");

    const fs::path file = dir.File("oriented.avif");
    ASSERT_TRUE(EncodeOriented(file, GradientPicture(kWidth, kHeight), kWidth, kHeight,
                               heif_compression_AV1, 1));
    ProgressProbe probe(/*stop=*/3);
    EXPECT_EQ(Outcome(Read(ImgReadHeif, file)), "error 14");
}

}  // namespace
