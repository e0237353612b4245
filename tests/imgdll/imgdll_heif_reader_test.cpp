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
#include <cstdio>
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

// libheif's own decoding of `file` as interleaved RGB(A), 8 or 16 bits a sample, turned into
// what the reader promises: samples rounded to 8 bits, alpha over white.
std::vector<uint8_t> LibheifRgbOverWhite(const fs::path& file) {
    std::vector<uint8_t> rgb;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_file(context, file.string().c_str(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
        const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
        heif_decoding_options* options = heif_decoding_options_alloc();
        options->convert_hdr_to_8bit = 0;
        const heif_chroma chroma =
            deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                 : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
        if (heif_decode_image(handle, &image, heif_colorspace_RGB, chroma, options).code ==
            heif_error_Ok) {
            const unsigned max =
                (1U << heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved)) - 1;
            const int width = heif_image_get_primary_width(image);
            const int height = heif_image_get_primary_height(image);
            const int channels = alpha ? 4 : 3, bytes = deep ? 2 : 1;
            int stride = 0;
            const uint8_t* plane =
                heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t* pixel = plane + y * stride + x * channels * bytes;
                    unsigned eight[4] = {0, 0, 0, 255};
                    for (int c = 0; c < channels; ++c) {
                        const unsigned v =
                            deep ? pixel[c * 2] | unsigned{pixel[c * 2 + 1]} << 8 : pixel[c];
                        eight[c] = (v * 255 + max / 2) / max;
                    }
                    for (int c = 0; c < 3; ++c) {
                        rgb.push_back(
                            static_cast<uint8_t>(255 - ((255 - eight[c]) * eight[3] + 127) / 255));
                    }
                }
            }
        }
        heif_decoding_options_free(options);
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
            EXPECT_EQ(decoded.rgb, LibheifRgbOverWhite(file));  // rounded, not truncated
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
            unsigned minLongSide;
            unsigned factor;
        };
        // gcd(64, 48) = 16: the largest divisor that keeps the long side.
        for (const Case c :
             {Case{16, 4}, Case{30, 2}, Case{64, 1}, Case{UINT_MAX, 1}, Case{1, 16}}) {
            SCOPED_TRACE("min_long_side " + std::to_string(c.minLongSide));
            unsigned width = 0, height = 0;
            ImgHandle handle =
                ImgReadHeifReduced(file.string().c_str(), &width, &height, c.minLongSide);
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

// The full read gives exactly what libheif's own RGB conversion gives, whatever layout libheif
// hands over (its planes, or interleaved samples for grey and premultiplied pictures), and the
// reduced read the block averages of that.
TEST(HeifReader, ReadsAreLibheifsOwnRgbInEveryLayout) {
    if (!HaveHeifEnc() || !HaveAvifEnc()) {
        GTEST_SKIP() << "heif-enc (libheif-examples) or avifenc (libavif-bin) is not installed";
    }
    enum class Png { kRgb8, kRgba8, kRgba16 };
    struct Case {
        const char* name;
        bool avifenc;
        const char* options;
        Png png;
    };
    const Case cases[] = {
        {"heic-420", false, "-q 80", Png::kRgb8},
        {"heic-444", false, "-q 80 -p chroma=444", Png::kRgb8},
        {"heic-alpha", false, "-q 80", Png::kRgba8},
        {"avif-444", true, "-y 444 --min 10 --max 20", Png::kRgb8},
        {"avif-limited-range", true, "-r limited --min 10 --max 20", Png::kRgb8},
        {"avif-10-bit-alpha", true, "-d 10 --min 10 --max 20", Png::kRgba16},
        {"avif-12-bit", true, "-d 12 -y 420 --min 10 --max 20", Png::kRgba16},
        {"avif-grey", true, "-y 400 --min 10 --max 20", Png::kRgb8},
        {"avif-premultiplied", true, "--premultiply --min 10 --max 20", Png::kRgba8},
        {"avif-bt709-matrix", true, "--cicp 1/13/1 --min 10 --max 20", Png::kRgb8},
    };
    // A gradient with every kind of edge; the alpha ramps across the picture.
    const auto rgb = GradientPicture(kWidth, kHeight);
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i) {
        rgba.insert(rgba.end(), &rgb[i * 3], &rgb[i * 3 + 3]);
        rgba.push_back(static_cast<uint8_t>(i % kWidth * 255 / (kWidth - 1)));
    }
    ScratchDir dir;
    const fs::path png8 = dir.File("rgb8.png"), png8a = dir.File("rgba8.png"),
                   png16a = dir.File("rgba16.png");
    ASSERT_TRUE(WritePng8(png8, rgb, kWidth, kHeight, 3));
    ASSERT_TRUE(WritePng8(png8a, rgba, kWidth, kHeight, 4));
    ASSERT_TRUE(WritePng16Rgba(png16a, rgba, kWidth, kHeight));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path png = c.png == Png::kRgb8 ? png8 : (c.png == Png::kRgba8 ? png8a : png16a);
        const fs::path file = dir.File(std::string(c.name) + ".heif");
        ASSERT_TRUE(c.avifenc ? AvifEnc(c.options, png, file) : HeifEnc(c.options, png, file));
        const auto expected = LibheifRgbOverWhite(file);
        ASSERT_EQ(expected.size(), size_t{kWidth} * kHeight * 3);
        const Decoded full = Read(ImgReadHeif, file);
        ASSERT_EQ(Outcome(full), "ok 64x48");
        EXPECT_EQ(MaxDifference(full.rgb, expected), 0);
        // Grey files stay grey.
        if (std::string(c.name) == "avif-grey") {
            for (size_t i = 0; i < full.rgb.size(); i += 3) {
                ASSERT_TRUE(full.rgb[i] == full.rgb[i + 1] && full.rgb[i] == full.rgb[i + 2]);
            }
        }
        constexpr unsigned kFactor = 4;
        unsigned width = 0, height = 0;
        ImgHandle handle =
            ImgReadHeifReduced(file.string().c_str(), &width, &height, kWidth / kFactor);
        const Decoded reduced = Take(handle, width, height);
        ASSERT_EQ(Outcome(reduced), "ok 16x12");
        for (unsigned y = 0; y < reduced.height; ++y) {
            for (unsigned x = 0; x < reduced.width; ++x) {
                for (unsigned ch = 0; ch < 3; ++ch) {
                    unsigned sum = 0;
                    for (unsigned by = 0; by < kFactor; ++by) {
                        for (unsigned bx = 0; bx < kFactor; ++bx) {
                            sum +=
                                expected[((y * kFactor + by) * kWidth + x * kFactor + bx) * 3 + ch];
                        }
                    }
                    ASSERT_NEAR(PixelAt(reduced, x, y)[ch], double(sum) / (kFactor * kFactor),
                                0.5 + 1e-9)
                        << "at " << x << "," << y;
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
    long grownKib = -1;  // the child's peak resident memory above what it started with
};

long ResidentKib() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads `file` in a child process and reports its error code and how far its resident memory
// grew: the child starts with the test's own pages, which earlier tests (and a sanitizer's
// bookkeeping) have made large.
ChildOutcome ReadInChild(const fs::path& file) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const long startKib = ResidentKib();
        unsigned width = 0, height = 0;
        ImgHandle handle = ImgReadHeif(file.string().c_str(), &width, &height);
        const int code = handle != nullptr ? 100 : ImgGetLastError();
        ImgHandleFree(handle);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long grown = usage.ru_maxrss - startKib;
        const bool written = write(pipeEnds[1], &grown, sizeof grown) == sizeof grown;
        _exit(written ? code : 101);
    }
    close(pipeEnds[1]);
    ChildOutcome outcome;
    long grown = -1;
    const bool readBack = child > 0 && read(pipeEnds[0], &grown, sizeof grown) == sizeof grown;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && readBack) {
        outcome.code = WEXITSTATUS(status);
        outcome.grownKib = grown;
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
        EXPECT_GE(outcome.grownKib, 0);
        EXPECT_LT(outcome.grownKib, 64 * 1024);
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
