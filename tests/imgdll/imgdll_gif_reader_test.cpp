// ImgReadGif over the corpus (pixels against giflib's own renderings), frame placement on the
// logical screen, palettes, the out colour, limits and progress.
#include "codec_test_support.h"
#include "gif_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace codec_test;

Decoded ReadGif(const fs::path& file, ImgColorRef* colour = nullptr) {
    unsigned width = 0, height = 0;
    ImgColorRef out = 0x12345678;
    ImgHandle handle = ImgReadGif(file.string().c_str(), &width, &height, &out);
    if (colour != nullptr) *colour = out;
    return Take(handle, width, height);
}

TEST(GifReaderCorpus, EveryFileHasItsGoldenOutcome) {
    ExpectCorpusMatchesGolden({
        .prefix = "gif/",
        .golden = "gif_corpus.txt",
        .header =
            "# ImgReadGif over the corpus: expect (MANIFEST.tsv), outcome, file.\n"
            "# Only the first frame is read; what follows it (later frames, junk, a missing\n"
            "# trailer) does not matter. Image data that ends early or breaks inside the first frame\n"
            "# gives 8, as does a logical screen of width or height 0. A frame reaching past the\n"
            "# screen is cut off; a frame of more than 2^28 pixels gives 1. Without any colour table\n"
            "# a grey ramp is used.\n"
            "# Regenerate with KELVANE_UPDATE_GOLDEN=1 and review the diff.\n",
        .read = [](const fs::path& file) { return ReadGif(file); },
        .outcome = {},
        .checkFile =
            [](const ManifestRow& row, const Decoded& decoded) {
                ExpectFailureCode(decoded, IMG_ERR_BAD_GIF);
                ExpectProbeSize(row, decoded);
            },
    });
}

// giflib's gif2rgb renderings of the single-frame pictures: background, then the frame.
TEST(GifReaderCorpus, SingleFramePicturesMatchGiflibRenderings) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    for (const char* name : {"gifgrid", "solid2", "treescap", "treescap-interlaced"}) {
        SCOPED_TRACE(name);
        const fs::path gif = *corpus / "gif/giflib/pic" / (std::string(name) + ".gif");
        const fs::path reference = *corpus / "gif/giflib/tests" / (std::string(name) + ".rgb");
        const Decoded decoded = ReadGif(gif);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        EXPECT_EQ(decoded.rgb, FileBytes(reference));
    }
}

// ---- Generated files --------------------------------------------------------------------------

const std::vector<GifColorType> kFourColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

GifFixtureFrame FilledFrame(int left, int top, int width, int height, uint8_t index) {
    GifFixtureFrame frame;
    frame.left = left, frame.top = top, frame.width = width, frame.height = height;
    frame.indices.assign(size_t(width) * height, index);
    return frame;
}

const uint8_t* PixelAt(const Decoded& decoded, unsigned x, unsigned y) {
    return &decoded.rgb[(size_t{y} * decoded.width + x) * 3];
}

bool IsColour(const uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b) {
    return pixel[0] == r && pixel[1] == g && pixel[2] == b;
}

TEST(GifReaderPlacement, FrameSitsOnTheScreenOverTheBackground) {
    GifFixture fixture;
    fixture.screenWidth = 8, fixture.screenHeight = 6;
    fixture.globalColours = kFourColours;
    fixture.backgroundIndex = 3;                           // blue
    fixture.frames.push_back(FilledFrame(2, 1, 4, 3, 1));  // red
    ScratchDir dir;
    WriteBytes(dir.File("placed.gif"), EncodeGifFixture(fixture));
    ImgColorRef colour = 0;
    const Decoded decoded = ReadGif(dir.File("placed.gif"), &colour);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.width, 8u);
    ASSERT_EQ(decoded.height, 6u);
    for (unsigned y = 0; y < 6; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_TRUE(inside ? IsColour(PixelAt(decoded, x, y), 255, 0, 0)
                               : IsColour(PixelAt(decoded, x, y), 0, 0, 255))
                << x << "," << y;
        }
    }
    // No transparency: the out colour is the background, as a COLORREF.
    EXPECT_EQ(colour, IMG_RGB(0, 0, 255));
}

TEST(GifReaderPlacement, FrameReachingPastTheScreenIsCutOff) {
    GifFixture fixture;
    fixture.screenWidth = 4, fixture.screenHeight = 4;
    fixture.globalColours = kFourColours;
    fixture.frames.push_back(FilledFrame(2, 2, 10, 10, 2));  // green, mostly outside
    ScratchDir dir;
    WriteBytes(dir.File("oversized.gif"), EncodeGifFixture(fixture));
    const Decoded decoded = ReadGif(dir.File("oversized.gif"));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.width, 4u);
    EXPECT_TRUE(IsColour(PixelAt(decoded, 3, 3), 0, 255, 0));
    EXPECT_TRUE(IsColour(PixelAt(decoded, 1, 1), 0, 0, 0));
}

// Rows below the screen are never decoded, so damage there does not matter (and a frame far
// larger than the screen costs no more than its visible part).
TEST(GifReaderPlacement, RowsBelowTheScreenAreNotRead) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        GifFixture fixture;
        fixture.screenWidth = 4, fixture.screenHeight = 4;
        fixture.globalColours = kFourColours;
        GifFixtureFrame frame = FilledFrame(0, 0, 4, 2000, 1);
        frame.interlaced = interlaced;
        // Noise, so that the rows take many data sub-blocks; the top row is red.
        uint32_t noise = 12345;
        for (auto& index : frame.indices) {
            noise = noise * 1103515245u + 12345u;
            index = static_cast<uint8_t>((noise >> 16) % 4);
        }
        std::fill(frame.indices.begin(), frame.indices.begin() + 4, 1);
        fixture.frames.push_back(frame);
        auto bytes = EncodeGifFixture(fixture);
        // Interlaced, the last visible row (row 1) is the first of the fourth pass, which
        // starts after half of the rows; the cut lies well past it.
        bytes.resize(bytes.size() * 3 / 5);
        ScratchDir dir;
        WriteBytes(dir.File("tall.gif"), bytes);
        const Decoded decoded = ReadGif(dir.File("tall.gif"));
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        EXPECT_EQ(decoded.height, 4u);
        EXPECT_TRUE(IsColour(PixelAt(decoded, 1, 0), 255, 0, 0));
    }
}

TEST(GifReaderPlacement, InterlacedRowsLandWhereThePlainOnesDo) {
    GifFixture plain;
    plain.screenWidth = 3, plain.screenHeight = 11;
    plain.globalColours = kFourColours;
    GifFixtureFrame frame = FilledFrame(0, 0, 3, 11, 0);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 3; ++x) frame.indices[y * 3 + x] = static_cast<uint8_t>((y + x) % 4);
    }
    plain.frames.push_back(frame);
    GifFixture interlaced = plain;
    interlaced.frames[0].interlaced = true;
    ScratchDir dir;
    WriteBytes(dir.File("plain.gif"), EncodeGifFixture(plain));
    WriteBytes(dir.File("interlaced.gif"), EncodeGifFixture(interlaced));
    const Decoded a = ReadGif(dir.File("plain.gif"));
    const Decoded b = ReadGif(dir.File("interlaced.gif"));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a.rgb, b.rgb);
    EXPECT_TRUE(IsColour(PixelAt(a, 0, 1), 255, 0, 0));  // (1 + 0) % 4 = red
}

TEST(GifReaderColours, TransparentColourIsTheOutColourAndLocalPalettesWin) {
    GifFixture fixture;
    fixture.screenWidth = 2, fixture.screenHeight = 2;
    fixture.globalColours = kFourColours;
    fixture.backgroundIndex = 1;
    GifFixtureFrame frame = FilledFrame(0, 0, 2, 2, 0);
    frame.indices = {0, 1, 1, 0};
    frame.localColours = {{10, 20, 30}, {40, 50, 60}};
    frame.transparentIndex = 1;
    fixture.frames.push_back(frame);
    ScratchDir dir;
    WriteBytes(dir.File("local.gif"), EncodeGifFixture(fixture));
    ImgColorRef colour = 0;
    const Decoded decoded = ReadGif(dir.File("local.gif"), &colour);
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(IsColour(PixelAt(decoded, 0, 0), 10, 20, 30));
    EXPECT_TRUE(IsColour(PixelAt(decoded, 1, 0), 40, 50, 60));
    EXPECT_EQ(colour, IMG_RGB(40, 50, 60));
}

TEST(GifReaderColours, NoColourTableAtAllGivesGreyLevels) {
    // giflib refuses to write such a file: a 2 x 1 GIF89a without any colour table whose two
    // pixels are indices 0 and 3 (LZW codes clear, 0, 3, end at 3 bits).
    const std::vector<uint8_t> bytes = {'G',  'I', 'F',  '8',  '9', 'a',  2,    0, 1,   0,
                                        0x00, 0,   0,    0x2C, 0,   0,    0,    0, 2,   0,
                                        1,    0,   0x00, 2,    2,   0xC4, 0x0A, 0, 0x3B};
    ScratchDir dir;
    WriteBytes(dir.File("bare.gif"), bytes);
    const Decoded decoded = ReadGif(dir.File("bare.gif"));
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    EXPECT_TRUE(IsColour(PixelAt(decoded, 0, 0), 0, 0, 0));
    EXPECT_TRUE(IsColour(PixelAt(decoded, 1, 0), 3, 3, 3));
}

// ---- Errors, limits and progress
// ------------------------------------------------------------------

TEST(GifReaderErrors, BadFilesGiveCode8AndUnopenableOnesCode2) {
    ScratchDir dir;
    WriteBytes(dir.File("text.gif"), {'G', 'I', 'F', '8', '9', 'b', 0, 0});
    GifFixture fixture;
    fixture.screenWidth = 64, fixture.screenHeight = 64;
    fixture.globalColours = kFourColours;
    fixture.frames.push_back(FilledFrame(0, 0, 64, 64, 1));
    auto bytes = EncodeGifFixture(fixture);
    bytes.resize(bytes.size() - 8);  // cut inside the image data
    WriteBytes(dir.File("cut.gif"), bytes);
    GifFixture noImage = fixture;
    noImage.frames.clear();
    WriteBytes(dir.File("empty.gif"), EncodeGifFixture(noImage));

    EXPECT_EQ(ReadGif(dir.File("text.gif")).code, IMG_ERR_BAD_GIF);
    EXPECT_EQ(ReadGif(dir.File("cut.gif")).code, IMG_ERR_BAD_GIF);
    EXPECT_EQ(ReadGif(dir.File("empty.gif")).code, IMG_ERR_BAD_GIF);
    EXPECT_EQ(ReadGif(dir.File("missing.gif")).code, IMG_ERR_FILE_OPEN);
    unsigned width = 0, height = 0;
    EXPECT_EQ(ImgReadGif(dir.File("cut.gif").string().c_str(), &width, &height, nullptr), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

TEST(GifReaderErrors, HugeScreenGivesCode1) {
    GifFixture fixture;
    fixture.screenWidth = 65535, fixture.screenHeight = 65535;
    fixture.globalColours = kFourColours;
    fixture.frames.push_back(FilledFrame(0, 0, 1, 1, 1));
    ScratchDir dir;
    WriteBytes(dir.File("huge.gif"), EncodeGifFixture(fixture));
    EXPECT_EQ(ReadGif(dir.File("huge.gif")).code, IMG_ERR_NO_MEMORY);
}

TEST(GifReaderProgress, ReportsRowsAndStopsWhenAsked) {
    GifFixture fixture;
    fixture.screenWidth = 16, fixture.screenHeight = 300;
    fixture.globalColours = kFourColours;
    fixture.frames.push_back(FilledFrame(0, 0, 16, 300, 2));
    ScratchDir dir;
    const auto file = dir.File("tall.gif");
    WriteBytes(file, EncodeGifFixture(fixture));
    {
        ProgressProbe probe;
        ASSERT_TRUE(ReadGif(file).ok());
        EXPECT_GT(ProgressProbe::calls, 10u);
        EXPECT_EQ(ProgressProbe::lastDone, 300u);
        EXPECT_EQ(ProgressProbe::lastTotal, 300u);
    }
    {
        ProgressProbe probe(/*stop=*/4);
        EXPECT_EQ(ReadGif(file).code, IMG_ERR_CANCELLED);
        EXPECT_EQ(ProgressProbe::calls, 4u);
    }
}

}  // namespace
