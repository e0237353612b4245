// ImgReadWebp and ImgReadWebpReduced on fixtures made with libwebp's tools: lossless pixels,
// lossy closeness, alpha over white, an animation's first frame, reduced reads against block
// averages of the full read, damaged files and claimed sizes that must be refused.
#include "codec_test_support.h"
#include "netpbm_test_support.h"
#include "reader_findings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace codec_test;

constexpr unsigned kWidth = 96;
constexpr unsigned kHeight = 64;

// A fixture in the scratch folder: the picture as PPM/PAM, then `tool` over it.
struct Fixture {
    std::vector<uint8_t> rgbOverWhite;  // what a lossless reading must give
    fs::path file;
};

Fixture MakeWebp(const ScratchDir& dir, bool alpha, const std::string& options) {
    Fixture fixture;
    const fs::path source = dir.File(alpha ? "source.pam" : "source.ppm");
    if (alpha) {
        const std::vector<uint8_t> rgba = GradientWithAlpha(kWidth, kHeight);
        WriteNetpbm(source, kWidth, kHeight, 4, 255, Widened(rgba));
        fixture.rgbOverWhite = OverWhite(rgba);
    } else {
        fixture.rgbOverWhite = SmoothPicture(kWidth, kHeight);
        WriteNetpbm(source, kWidth, kHeight, 3, 255, Widened(fixture.rgbOverWhite));
    }
    fixture.file = dir.File("picture.webp");
    if (!RunTool("/usr/bin/cwebp",
                 "-quiet " + options + " " + Quoted(source) + " -o " + Quoted(fixture.file))) {
        fixture.file.clear();
    }
    return fixture;
}

Decoded ReadReduced(const fs::path& file, unsigned minLongSide) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadWebpReduced(file.c_str(), &width, &height, minLongSide);
    return Take(handle, width, height);
}

struct StillCase {
    const char* name;
    bool alpha;
    const char* options;
    int largest;  // bound of the difference to the source over white
    double mean;
};

// Lossless files decode exactly (alpha over white within the rounding of libwebp's
// premultiplication); lossy ones closely.
TEST(WebpReader, StillPicturesDecodeToTheirSource) {
    if (!ToolInstalled("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp (package webp) not installed";
    const StillCase cases[] = {
        {"lossless", false, "-lossless", 0, 0.0},
        {"lossless with alpha", true, "-lossless -exact", 1, 0.6},
        {"lossy", false, "-q 95", 8, 1.5},
        {"lossy with lossless alpha", true, "-q 95 -exact", 8, 1.5},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        const Fixture fixture = MakeWebp(dir, c.alpha, c.options);
        ASSERT_FALSE(fixture.file.empty());
        const Decoded decoded = Read(ImgReadWebp, fixture.file);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        EXPECT_EQ(decoded.width, kWidth);
        EXPECT_EQ(decoded.height, kHeight);
        const Difference d = Compare(decoded.rgb, fixture.rgbOverWhite);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
    }
}

// The first frame of an animation, not the last: red, then blue.
TEST(WebpReader, AnimationGivesItsFirstFrame) {
    if (!ToolInstalled("/usr/bin/img2webp"))
        GTEST_SKIP() << "img2webp (package webp) not installed";
    const ScratchDir dir;
    auto frame = [&](const char* name, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgb;
        for (unsigned i = 0; i < 40 * 30; ++i) rgb.insert(rgb.end(), {r, g, b});
        WriteNetpbm(dir.File(name), 40, 30, 3, 255, Widened(rgb));
        return Quoted(dir.File(name));
    };
    const std::string first = frame("first.ppm", 250, 10, 10);
    const std::string second = frame("second.ppm", 10, 10, 250);
    const fs::path file = dir.File("animation.webp");
    ASSERT_TRUE(
        RunTool("/usr/bin/img2webp", "-lossless " + first + " " + second + " -o " + Quoted(file)));
    const Decoded decoded = Read(ImgReadWebp, file);
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    EXPECT_EQ(Outcome(decoded), "ok 40x30");
    EXPECT_EQ(decoded.rgb[0], 250);
    EXPECT_EQ(decoded.rgb[2], 10);
    // Reduced by 10 through the same averaging as the other readers.
    const Decoded reduced = ReadReduced(file, 4);
    EXPECT_EQ(Outcome(reduced), "ok 4x3");
    EXPECT_EQ(Compare(reduced.rgb, BlockAverage(decoded.rgb, 40, 30, 10)).largest, 0);
}

// libwebp scales premultiplied samples with its own area-averaging rescaler: the result stays
// within a small bound of the full read averaged in k x k blocks (lossy files are rescaled
// before the YUV-to-RGB conversion, hence the larger bound there).
TEST(WebpReader, ReducedReadAgreesWithBlockAveragesOfTheFullRead) {
    if (!ToolInstalled("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp (package webp) not installed";
    const StillCase cases[] = {
        {"lossless", false, "-lossless", 1, 0.5},
        {"lossless with alpha", true, "-lossless -exact", 2, 0.6},
        {"lossy", false, "-q 90", 8, 1.5},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        const Fixture fixture = MakeWebp(dir, c.alpha, c.options);
        ASSERT_FALSE(fixture.file.empty());
        const Decoded full = Read(ImgReadWebp, fixture.file);
        ASSERT_TRUE(full.ok());
        // 96 x 64: the largest common factor keeping the long side at least 20 is 4 (24 x 16).
        const Decoded reduced = ReadReduced(fixture.file, 20);
        ASSERT_EQ(Outcome(reduced), "ok 24x16");
        const Difference d = Compare(reduced.rgb, BlockAverage(full.rgb, kWidth, kHeight, 4));
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
        // UINT_MAX and a long side already met read at full size.
        EXPECT_EQ(ReadReduced(fixture.file, UINT_MAX).rgb, full.rgb);
        EXPECT_EQ(ReadReduced(fixture.file, 96).rgb, full.rgb);
    }
}

// A WebP file with an extended header: canvas `width` x `height` (each at most 2^24), the
// animation flag set, no frames after it.
std::vector<uint8_t> AnimationHeader(uint32_t width, uint32_t height) {
    reader_findings::Bytes vp8x;
    vp8x.Text("VP8X").U32(10).U32(0x02).U16((width - 1) & 0xFFFF).U8((width - 1) >> 16);
    vp8x.U16((height - 1) & 0xFFFF).U8((height - 1) >> 16);
    vp8x.Text("ANIM").U32(6).U32(0xFFFFFFFF).U16(0);
    const std::vector<uint8_t> body = vp8x;
    return reader_findings::Bytes()
        .Text("RIFF")
        .U32(static_cast<uint32_t>(body.size() + 4))
        .Text("WEBP")
        .Append(body);
}

TEST(WebpReader, DamagedFilesAndHugeClaimsAreRefused) {
    if (!ToolInstalled("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp (package webp) not installed";
    const ScratchDir dir;
    const Fixture lossy = MakeWebp(dir, false, "-q 80");
    ASSERT_FALSE(lossy.file.empty());
    const std::vector<uint8_t> whole = FileBytes(lossy.file);
    // A lossy frame claiming 16383 x 16383 in a file of a few hundred bytes.
    std::vector<uint8_t> inflated = whole;
    const size_t vp8 = 20;  // start of the VP8 frame header after "RIFF....WEBPVP8 ...."
    ASSERT_EQ(inflated[vp8 + 3], 0x9D);
    for (const size_t at : {vp8 + 6, vp8 + 8}) {
        inflated[at] = 0xFF;
        inflated[at + 1] = 0x3F;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"cut in half",
         {whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)},
         IMG_ERR_FILE_READ},
        {"header only", {whole.begin(), whole.begin() + 30}, IMG_ERR_FILE_READ},
        {"not a WebP file", reader_findings::Bytes().Text("RIFF").U32(4).Text("WAVE"),
         IMG_ERR_FILE_READ},
        {"lossy frame too short for its size", inflated, IMG_ERR_FILE_READ},
        {"canvas of 2^30 pixels", AnimationHeader(1u << 15, 1u << 15), IMG_ERR_NO_MEMORY},
        {"canvas of 2^24 x 255", AnimationHeader(1u << 24, 255), IMG_ERR_NO_MEMORY},
        {"canvas of 2^32 pixels", AnimationHeader(1u << 16, 1u << 16), IMG_ERR_FILE_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.File("damaged.webp");
        WriteBytes(file, c.bytes);
        EXPECT_EQ(Read(ImgReadWebp, file).code, c.code);
        EXPECT_EQ(ReadReduced(file, 8).code, c.code);
    }
    EXPECT_EQ(Read(ImgReadWebp, dir.File("missing.webp")).code, IMG_ERR_FILE_OPEN);
    unsigned width = 0;
    EXPECT_EQ(ImgReadWebp(lossy.file.c_str(), &width, nullptr), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

TEST(WebpReader, ProgressRunsToTheEndAndCanCancel) {
    if (!ToolInstalled("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp (package webp) not installed";
    const ScratchDir dir;
    const Fixture fixture = MakeWebp(dir, false, "-q 80");
    ASSERT_FALSE(fixture.file.empty());
    {
        const ProgressProbe probe;
        EXPECT_TRUE(Read(ImgReadWebp, fixture.file).ok());
        EXPECT_EQ(ProgressProbe::lastDone, ProgressProbe::lastTotal);
        EXPECT_GE(ProgressProbe::calls, 2u);
    }
    const ProgressProbe stopAtOnce(/*stop=*/1);
    EXPECT_EQ(Read(ImgReadWebp, fixture.file).code, IMG_ERR_CANCELLED);
}

}  // namespace
