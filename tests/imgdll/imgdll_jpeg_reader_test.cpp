// ImgReadJpeg over the corpus, against libjpeg's own decoding, with EXIF orientations, limits,
// damaged files and progress.
#include "codec_test_support.h"
#include "jpeg_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using namespace codec_test;

TEST(JpegReaderCorpus, EveryFileHasItsGoldenOutcome) {
    ExpectCorpusMatchesGolden({
        .prefix = "jpeg/",
        .golden = "jpeg_corpus.txt",
        .header =
            "# ImgReadJpeg over the corpus: expect (MANIFEST.tsv), outcome, file.\n"
            "# Warnings (data ending early, corrupt entropy data, junk between markers) are\n"
            "# tolerated: libjpeg fills what is missing and the file decodes. Fatal errors (no SOF or\n"
            "# SOS, bad tables, 12-bit and lossless frames, unsupported colour spaces) give 9.\n"
            "# Regenerate with KELVANE_UPDATE_GOLDEN=1 and review the diff.\n",
        .read = [](const fs::path& file) { return Read(ImgReadJpeg, file); },
        .outcome = {},
        .checkFile =
            [](const ManifestRow& row, const Decoded& decoded) {
                if (decoded.ok()) {
                    EXPECT_EQ(decoded.rgb.size(), size_t{decoded.width} * decoded.height * 3);
                }
                ExpectFailureCode(decoded, IMG_ERR_BAD_JPEG);
                if (row.expect != "valid" || !decoded.ok()) return;
                const auto size = ProbeSize(row.probe);
                if (!size) return;
                // An EXIF orientation of 5-8 turns the picture a quarter.
                const bool upright = decoded.width == size->first && decoded.height == size->second;
                const bool turned = decoded.width == size->second && decoded.height == size->first;
                EXPECT_TRUE(upright || turned) << Outcome(decoded) << " vs probe " << row.probe;
            },
    });
}

// libjpeg decoding the same file by itself, to RGB with its default settings, gives exactly the
// library's pixels: the direct output into the handle and the row bookkeeping lose nothing.
TEST(JpegReaderCorpus, ValidYCbCrAndGreyFilesMatchLibjpegExactly) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    int compared = 0;
    for (const ManifestRow& row : ManifestInputs(*corpus, "jpeg/")) {
        if (row.expect != "valid" || row.path.find("orientation") != std::string::npos) continue;
        SCOPED_TRACE(row.path);
        const auto reference = ReadJpegFacts((*corpus / row.path).string(), false);
        ASSERT_TRUE(reference.has_value());
        if (reference->colourSpace == JCS_CMYK || reference->colourSpace == JCS_YCCK) continue;
        const auto decodedReference = ReadJpegFacts((*corpus / row.path).string(), true);
        ASSERT_TRUE(decodedReference.has_value());
        const Decoded decoded = Read(ImgReadJpeg, *corpus / row.path);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.rgb, decodedReference->rgb);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

// CMYK and YCCK files against the renderings that came with them (ImageMagick's): inverted
// Adobe CMYK must come out as the picture, not its negative.
TEST(JpegReaderCorpus, CmykFilesLookLikeTheirReferenceRenderings) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    // The references were rendered with the plain CMYK formula. A file without a profile goes
    // through the suite's coated-paper profile and stays close to them; ycck.jpg embeds
    // U.S. Web Coated (SWOP) and is converted through it, so it only has to look alike.
    struct Case {
        const char* jpeg;
        const char* png;
        double meanError;
    };
    const std::array<Case, 2> cases = {{
        {"jpeg/jpeg-decoder/reftest/mozilla/jpg-cmyk-2.jpg",
         "jpeg/jpeg-decoder/reftest/mozilla/jpg-cmyk-2.png", 3.0},
        {"jpeg/jpeg-decoder/reftest/ycck.jpg", "jpeg/jpeg-decoder/reftest/ycck.png", 16.0},
    }};
    for (const auto& [jpeg, png, meanError] : cases) {
        SCOPED_TRACE(jpeg);
        const Decoded decoded = Read(ImgReadJpeg, *corpus / jpeg);
        const Decoded reference = Read(ImgReadPng, *corpus / png);
        ASSERT_TRUE(decoded.ok());
        ASSERT_TRUE(reference.ok());
        ASSERT_EQ(decoded.width, reference.width);
        ASSERT_EQ(decoded.height, reference.height);
        double totalError = 0;
        for (size_t i = 0; i < decoded.rgb.size(); ++i) {
            totalError += std::abs(int{decoded.rgb[i]} - int{reference.rgb[i]});
        }
        EXPECT_LT(totalError / static_cast<double>(decoded.rgb.size()), meanError);
    }
}

// ---- EXIF orientation -------------------------------------------------------------------------

// APP1 payload "Exif\0\0" + a TIFF header and IFD0 holding one Orientation entry.
std::vector<uint8_t> ExifWithOrientation(uint16_t orientation, bool bigEndian = false) {
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint16_t value) {
        if (bigEndian) {
            exif.push_back(static_cast<uint8_t>(value >> 8));
            exif.push_back(static_cast<uint8_t>(value));
        } else {
            exif.push_back(static_cast<uint8_t>(value));
            exif.push_back(static_cast<uint8_t>(value >> 8));
        }
    };
    auto put32 = [&](uint32_t value) {
        if (bigEndian) {
            put16(static_cast<uint16_t>(value >> 16));
            put16(static_cast<uint16_t>(value));
        } else {
            put16(static_cast<uint16_t>(value));
            put16(static_cast<uint16_t>(value >> 16));
        }
    };
    exif.push_back(bigEndian ? 'M' : 'I');
    exif.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);       // IFD0 right after the header
    put16(1);       // one entry
    put16(0x0112);  // Orientation
    put16(3);       // SHORT
    put32(1);       // one value
    put16(orientation);
    put16(0);  // padding of the 4-byte value field
    put32(0);  // no IFD1
    return exif;
}

enum Colour { kRed, kGreen, kBlue, kWhite };
constexpr uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// 32 x 16 pixels: red top-left, green top-right, blue bottom-left, white bottom-right.
std::vector<uint8_t> QuadrantPicture() {
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            const Colour colour = y < 8 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
            std::memcpy(&rgb[(y * 32 + x) * 3], kColours[colour], 3);
        }
    }
    return rgb;
}

Colour NearestColour(const uint8_t* pixel) {
    int best = 0, bestDistance = 1 << 30;
    for (int c = 0; c < 4; ++c) {
        int distance = 0;
        for (int i = 0; i < 3; ++i) distance += std::abs(int{pixel[i]} - int{kColours[c][i]});
        if (distance < bestDistance) best = c, bestDistance = distance;
    }
    return static_cast<Colour>(best);
}

struct OrientationCase {
    uint16_t orientation;
    bool bigEndian;
    unsigned width, height;
    // Colours at the centres of the top-left, top-right, bottom-left, bottom-right quarters, as
    // a viewer shows the photo (EXIF: 2 mirror, 3 half turn, 4 flip, 5 transpose,
    // 6 quarter turn clockwise, 7 transverse, 8 quarter turn anticlockwise).
    std::array<Colour, 4> corners;
};

class JpegOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, PhotoIsShownUpright) {
    const OrientationCase& c = GetParam();
    JpegFixtureOptions options;
    options.quality = 100;
    options.app1 = ExifWithOrientation(c.orientation, c.bigEndian);
    ScratchDir dir;
    const auto file = dir.File("photo.jpg");
    WriteBytes(file, EncodeJpegFixture(QuadrantPicture(), 32, 16, options));

    const Decoded decoded = Read(ImgReadJpeg, file);
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    auto at = [&](unsigned x, unsigned y) {
        return NearestColour(&decoded.rgb[(size_t{y} * decoded.width + x) * 3]);
    };
    const unsigned w = decoded.width, h = decoded.height;
    EXPECT_EQ(at(w / 4, h / 4), c.corners[0]);
    EXPECT_EQ(at(3 * w / 4, h / 4), c.corners[1]);
    EXPECT_EQ(at(w / 4, 3 * h / 4), c.corners[2]);
    EXPECT_EQ(at(3 * w / 4, 3 * h / 4), c.corners[3]);
}

INSTANTIATE_TEST_SUITE_P(
    AllEight, JpegOrientation,
    ::testing::Values(OrientationCase{1, false, 32, 16, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{2, false, 32, 16, {kGreen, kRed, kWhite, kBlue}},
                      OrientationCase{3, false, 32, 16, {kWhite, kBlue, kGreen, kRed}},
                      OrientationCase{4, false, 32, 16, {kBlue, kWhite, kRed, kGreen}},
                      OrientationCase{5, false, 16, 32, {kRed, kBlue, kGreen, kWhite}},
                      OrientationCase{6, false, 16, 32, {kBlue, kRed, kWhite, kGreen}},
                      OrientationCase{7, false, 16, 32, {kWhite, kGreen, kBlue, kRed}},
                      OrientationCase{8, false, 16, 32, {kGreen, kWhite, kRed, kBlue}},
                      // Motorola byte order, as many cameras write it.
                      OrientationCase{6, true, 16, 32, {kBlue, kRed, kWhite, kGreen}},
                      // Out of range: shown as stored.
                      OrientationCase{0, false, 32, 16, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{9, false, 32, 16, {kRed, kGreen, kBlue, kWhite}}));

TEST(JpegOrientation, DamagedExifIsIgnored) {
    std::vector<uint8_t> exif = ExifWithOrientation(6);
    exif.resize(14);  // cut inside IFD0
    JpegFixtureOptions options;
    options.app1 = exif;
    ScratchDir dir;
    const auto file = dir.File("photo.jpg");
    WriteBytes(file, EncodeJpegFixture(QuadrantPicture(), 32, 16, options));
    const Decoded decoded = Read(ImgReadJpeg, file);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.width, 32u);
    EXPECT_EQ(decoded.height, 16u);
}

// ---- Errors and limits ------------------------------------------------------------------------

TEST(JpegReaderErrors, FilesThatCannotBeOpenedGiveCode2) {
    ScratchDir dir;
    EXPECT_EQ(Read(ImgReadJpeg, dir.File("missing.jpg")).code, IMG_ERR_FILE_OPEN);
    EXPECT_EQ(Read(ImgReadJpeg, dir.path()).code, IMG_ERR_FILE_OPEN);
    EXPECT_EQ(Read(ImgReadJpeg, "").code, IMG_ERR_FILE_OPEN);
}

TEST(JpegReaderErrors, NullArgumentsGiveCode5) {
    unsigned width = 0, height = 0;
    EXPECT_EQ(ImgReadJpeg(nullptr, &width, &height), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgReadJpeg("x.jpg", nullptr, &height), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

TEST(JpegReaderErrors, EmptyAndForeignFilesGiveCode9) {
    ScratchDir dir;
    WriteBytes(dir.File("empty.jpg"), {});
    WriteBytes(dir.File("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Read(ImgReadJpeg, dir.File("empty.jpg")).code, IMG_ERR_BAD_JPEG);
    EXPECT_EQ(Read(ImgReadJpeg, dir.File("text.jpg")).code, IMG_ERR_BAD_JPEG);
}

// The frame header's size is checked before anything is allocated for the picture.
TEST(JpegReaderErrors, HugeDeclaredSizeGivesCode1) {
    std::vector<uint8_t> bytes = EncodeJpegFixture(GradientPicture(16, 16), 16, 16);
    const uint8_t marker[2] = {0xFF, 0xC0};
    auto sof = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, bytes.end());
    // FF C0, length (2), precision (1), height (2), width (2)
    sof[5] = 0xFD, sof[6] = 0xE8, sof[7] = 0xFD, sof[8] = 0xE8;  // 65000 x 65000
    ScratchDir dir;
    WriteBytes(dir.File("huge.jpg"), bytes);
    EXPECT_EQ(Read(ImgReadJpeg, dir.File("huge.jpg")).code, IMG_ERR_NO_MEMORY);
}

// A file cut off inside the entropy data decodes: libjpeg fills the rest of the picture.
TEST(JpegReaderErrors, TruncatedFileDecodesWhatIsThere) {
    const auto picture = GradientPicture(64, 64);
    std::vector<uint8_t> bytes = EncodeJpegFixture(picture, 64, 64);
    bytes.resize(bytes.size() * 2 / 3);
    ScratchDir dir;
    WriteBytes(dir.File("cut.jpg"), bytes);
    const Decoded decoded = Read(ImgReadJpeg, dir.File("cut.jpg"));
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    EXPECT_EQ(decoded.width, 64u);
    EXPECT_EQ(decoded.height, 64u);
    // The top row is intact.
    for (unsigned x = 0; x < 64; ++x) {
        EXPECT_NEAR(decoded.rgb[x * 3], picture[x * 3], 12) << x;
    }
}

// ---- Progress
// -------------------------------------------------------------------------------------

TEST(JpegReaderProgress, ReportsRowsAndStopsWhenAsked) {
    ScratchDir dir;
    const auto file = dir.File("picture.jpg");
    WriteBytes(file, EncodeJpegFixture(GradientPicture(64, 480), 64, 480));
    {
        ProgressProbe probe;
        const Decoded decoded = Read(ImgReadJpeg, file);
        ASSERT_TRUE(decoded.ok());
        EXPECT_GT(ProgressProbe::calls, 10u);
        EXPECT_EQ(ProgressProbe::lastDone, 480u);
        EXPECT_EQ(ProgressProbe::lastTotal, 480u);
    }
    {
        ProgressProbe probe(/*stop=*/3);
        unsigned width = 0, height = 0;
        EXPECT_EQ(ImgReadJpeg(file.string().c_str(), &width, &height), nullptr);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
        EXPECT_EQ(ProgressProbe::calls, 3u);
    }
}

}  // namespace
