// ImgReadPng over the corpus (PngSuite pixels against an independent decoding), limits, damaged
// files and progress.
#include "codec_test_support.h"
#include "png_test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace codec_test;

// Holds the outcome of each corpus file against the list in png_corpus.txt, so a change in what is
// accepted shows up as a difference for that file. The header strings explain the codes to whoever
// reads that list.
TEST(PngReaderCorpus, EveryFileHasItsGoldenOutcome) {
    ExpectCorpusMatchesGolden({
        .prefix = "png/",
        .golden = "png_corpus.txt",
        .header =
            "# ImgReadPng over the corpus: expect (MANIFEST.tsv), outcome, file.\n"
            "# Malformed critical data (signature, IHDR, IDAT and its CRC, zlib stream, file cut off\n"
            "# before the last row) gives 3. Damaged ancillary chunks are skipped, as libpng does;\n"
            "# chunks over 8 MB are not held. Palette indices past the end of PLTE (badpal/) are\n"
            "# black, as libpng pads the palette: the rest of the picture is worth showing.\n"
            "# Nothing after the last row is read, so a missing IEND does not matter.\n"
            "# Regenerate with KELVANE_UPDATE_GOLDEN=1 and review the diff.\n",
        .read = [](const fs::path& file) { return Read(ImgReadPng, file); },
        .outcome = {},
        .checkFile =
            [](const ManifestRow& row, const Decoded& decoded) {
                // Every failure in this corpus is expected to be the read error; another code,
                // such as one for memory, would be a change in the contract.
                ExpectFailureCode(decoded, IMG_ERR_FILE_READ);
                ExpectProbeSize(row, decoded);
            },
    });
}

// Every decoded file against libpng's raw samples converted by the test itself: catches wrong
// expansion, 16-bit scaling, tRNS, interlace placement and compositing. Rounding of 16-bit
// samples and of the composite may differ by one.
TEST(PngReaderCorpus, PixelsMatchAnIndependentDecoding) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    int compared = 0;
    for (const ManifestRow& row : ManifestInputs(*corpus, "png/")) {
        const Decoded decoded = Read(ImgReadPng, *corpus / row.path);
        // Files that fail to decode have no pixels to compare; their outcome is the business of
        // the golden test above.
        if (!decoded.ok()) continue;
        SCOPED_TRACE(row.path);
        const auto raw = ReadRawPng((*corpus / row.path).string());
        ASSERT_TRUE(raw.has_value());
        const std::vector<uint8_t> expected = ExpectedRgbOverWhite(*raw);
        // Must hold before the loop, which indexes both vectors with the same i.
        ASSERT_EQ(decoded.rgb.size(), expected.size());
        int worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const int difference = std::abs(int{decoded.rgb[i]} - int{expected[i]});
            // The strict comparison keeps the first place of the largest difference. In RGB bytes,
            // offset 7 means pixel 2, green: 7 / 3 = 2, remainder 1.
            if (difference > worst) worst = difference, worstAt = i;
        }
        EXPECT_LE(worst, 1) << "at byte " << worstAt;
        ++compared;
    }
    // Because failed files are skipped, a reader that rejected everything would otherwise pass
    // without a single comparison.
    EXPECT_GE(compared, 140);
}

// ---- Hand-made files ----------------------------------------------------------------------------

void PutChunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(length >> shift));
    // The CRC starts at the type and leaves out the length written before it.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, &png[start], static_cast<uInt>(png.size() - start));
    // uLong may be wider than 32 bits; the four shifts store its low 32 bits, highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(crc >> shift));
}

// A PNG of `width` x `height` declared in IHDR (8-bit grey) with the given IDAT payload.
std::vector<uint8_t> HandMadePng(uint32_t width, uint32_t height,
                                 const std::vector<uint8_t>& idat) {
    // The declared size and the payload are not checked against each other, so a test can declare
    // a picture that its data do not fill.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<uint8_t>(value >> shift));
    }
    // Bit depth 8, then colour type grey and the compression, filter and interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return png;
}

TEST(PngReaderErrors, HugeDeclaredSizeGivesCode1) {
    ScratchDir dir;
    // 900 million pixels are 2.7 billion bytes as 24-bit RGB, more than a signed 32-bit number
    // holds. The memory code is wanted here and not the read error that the tiny payload gives
    // below, so the declared size must be judged before the data.
    WriteBytes(dir.File("huge.png"), HandMadePng(30000, 30000, {0x78, 0x9C, 0x03, 0x00}));
    EXPECT_EQ(Read(ImgReadPng, dir.File("huge.png")).code, IMG_ERR_NO_MEMORY);
}

TEST(PngReaderErrors, MissingDataGivesCode3) {
    ScratchDir dir;
    // The rows need 64 * (1 + 64) = 4160 inflated bytes, which this payload does not supply.
    WriteBytes(dir.File("short.png"), HandMadePng(64, 64, {0x78, 0x9C, 0x03, 0x00}));
    // Seven bytes, fewer than the eight of a PNG signature.
    WriteBytes(dir.File("text.png"), {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    EXPECT_EQ(Read(ImgReadPng, dir.File("short.png")).code, IMG_ERR_FILE_READ);
    EXPECT_EQ(Read(ImgReadPng, dir.File("text.png")).code, IMG_ERR_FILE_READ);
}

TEST(PngReaderErrors, FilesThatCannotBeOpenedGiveCode2AndNullsCode5) {
    ScratchDir dir;
    EXPECT_EQ(Read(ImgReadPng, dir.File("missing.png")).code, IMG_ERR_FILE_OPEN);
    // A directory must count as a file that cannot be opened, although fopen on Linux can succeed
    // on one for reading.
    EXPECT_EQ(Read(ImgReadPng, dir.path()).code, IMG_ERR_FILE_OPEN);
    unsigned width = 0;
    // Only the height pointer is null. The test creates no x.png, so code 5 instead of 2 shows
    // that arguments are checked before the file is opened.
    EXPECT_EQ(ImgReadPng("x.png", &width, nullptr), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

// ---- Progress
// -------------------------------------------------------------------------------------

TEST(PngReaderProgress, ReportsRowsAndStopsWhenAskedPlainAndInterlaced) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    // One picture without interlacing and one with, since interlaced rows arrive in several passes
    // and progress must still end at its total.
    for (const char* name : {"png/pngsuite/basn2c08.png", "png/pngsuite/basi6a16.png"}) {
        SCOPED_TRACE(name);
        const auto file = (*corpus / name).string();
        {
            ProgressProbe probe;
            const Decoded decoded = Read(ImgReadPng, file);
            ASSERT_TRUE(decoded.ok());
            EXPECT_GT(ProgressProbe::calls, 5u);
            EXPECT_EQ(ProgressProbe::lastDone, ProgressProbe::lastTotal);
        }
        {
            ProgressProbe probe(/*stop=*/2);
            unsigned width = 0, height = 0;
            // Called directly and not through Read, to check the null result and the error code
            // themselves.
            EXPECT_EQ(ImgReadPng(file.c_str(), &width, &height), nullptr);
            EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
            // Exactly two: after the report that asks to stop, no further one may follow.
            EXPECT_EQ(ProgressProbe::calls, 2u);
        }
    }
}

}  // namespace
