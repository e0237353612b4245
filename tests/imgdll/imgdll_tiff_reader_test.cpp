// ImgReadTiff over the corpus (pixels against PNM renderings and against other encodings of the
// same picture), alpha over white, orientation, strips and tiles, limits and progress.
#include "codec_test_support.h"
#include "tiff_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace codec_test;

TEST(TiffReaderCorpus, EveryFileHasItsGoldenOutcome) {
    ExpectCorpusMatchesGolden({
        .prefix = "tiff/",
        .golden = "tiff_corpus.txt",
        .header =
            "# ImgReadTiff over the corpus: expect (MANIFEST.tsv), outcome, file.\n"
            "# The first page, through libtiff's RGBA interface; other unsigned depths up to 16 bits\n"
            "# (2-bit RGB, 12-bit grey, 16-bit CMYK, in strips) are unpacked by the library itself.\n"
            "# Float samples, more than 16 bits, unknown compressions or photometrics give 3. A\n"
            "# damaged strip or tile does not stop the reading (libtiff keeps what it decodes, as\n"
            "# viewers do: G3 files without EOL codes are valid and still raise errors). Later pages\n"
            "# and IFD chains are never followed. libtiff allocates at most 256 MB at once.\n"
            "# Regenerate with KELVANE_UPDATE_GOLDEN=1 and review the diff.\n",
        .read = [](const fs::path& file) { return Read(ImgReadTiff, file); },
        .outcome = {},
        .checkFile =
            [](const ManifestRow& row, const Decoded& decoded) {
                // Files the corpus expects to fail must all do so with the read error, the code 3
                // of the golden header.
                ExpectFailureCode(decoded, IMG_ERR_FILE_READ);
                ExpectProbeSize(row, decoded);
            },
    });
}

// Compares only the common length and gives 0 when either side is empty, so a caller that cares
// about size must check it separately, as the PNM test does with width and height.
int WorstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        // Widening to int first keeps the subtraction signed: 3 against 5 gives -2, hence 2.
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    }
    return worst;
}

TEST(TiffReaderCorpus, LibtiffPicturesMatchTheirPnmRenderings) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    int compared = 0;
    for (const ManifestRow& row : ManifestInputs(*corpus, "tiff/")) {
        (void)row;
    }
    std::ifstream manifest(*corpus / "MANIFEST.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::vector<std::string> cells;
        std::stringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, '\t')) cells.push_back(cell);
        // Only rows marked "ref" under tiff/ count. Cell 0 is the PNM rendering and cell 6 the
        // TIFF it was made from. The size test comes first because short rows, such as comments or
        // blank lines, have no such cells.
        if (cells.size() < 7 || cells[1] != "ref" || cells[0].rfind("tiff/", 0) != 0) continue;
        SCOPED_TRACE(cells[6]);
        const auto reference = ReadPnm((*corpus / cells[0]).string());
        ASSERT_TRUE(reference.has_value());
        const Decoded decoded = Read(ImgReadTiff, *corpus / cells[6]);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        ASSERT_EQ(decoded.width, reference->width);
        ASSERT_EQ(decoded.height, reference->height);
        EXPECT_LE(WorstDifference(decoded.rgb, reference->rgb), 1);
        ++compared;
    }
    // An exact count keeps the test from passing when the manifest yields no rows or loses some.
    EXPECT_EQ(compared, 4);
}

// Files of one picture in different encodings (compressions, strips, tiles, byte orders, and
// the 8-bit hopper in its raw, LZW and JPEG forms) decode alike.
TEST(TiffReaderCorpus, EncodingsOfOnePictureDecodeAlike) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    std::map<std::string, std::vector<std::string>> groups;
    for (const ManifestRow& row : ManifestInputs(*corpus, "tiff/image-tiff/seq/")) {
        // Associated and unassociated alpha of the same samples are different pictures.
        if (row.path.find("rgba") != std::string::npos) continue;
        // The key is whatever follows the last dash, so "a-b-c.tif" joins the group "c.tif".
        // Without a dash, npos + 1 wraps to 0 and the whole path becomes the key.
        const auto dash = row.path.rfind('-');
        groups[row.path.substr(dash + 1)].push_back(row.path);
    }
    groups["hopper"] = {"tiff/pillow/hopper.tif", "tiff/pillow/hopper_lzw.tif",
                        "tiff/pillow/hopper_bigtiff.tif"};
    int compared = 0;
    for (const auto& [name, files] : groups) {
        const Decoded first = Read(ImgReadTiff, *corpus / files.front());
        ASSERT_TRUE(first.ok()) << files.front();
        // The first file is also read again and compared with itself, so a group of n files adds n
        // to the count checked below.
        for (const std::string& other : files) {
            SCOPED_TRACE(other + " vs " + files.front());
            const Decoded decoded = Read(ImgReadTiff, *corpus / other);
            ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
            EXPECT_EQ(decoded.rgb, first.rgb);
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
}

// ---- Generated files ----------------------------------------------------------------------------

TiffFixture RowCodedPicture(uint32_t width, uint32_t height) {
    // Pixel (x, y) is (y, x, x ^ y), so x = 5, y = 3 gives 3, 5, 6. Red names the row, which
    // exposes a misplaced one. The bytes wrap, so rows 256 apart look the same and pixel checks
    // need pictures shorter than that.
    TiffFixture f;
    f.width = width, f.height = height, f.samples = 3;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            f.samplesData.push_back(static_cast<uint8_t>(y));
            f.samplesData.push_back(static_cast<uint8_t>(x));
            f.samplesData.push_back(static_cast<uint8_t>(x ^ y));
        }
    }
    return f;
}

// Bands are read in whole strips or tiles; every layout must put each row in its place.
TEST(TiffReaderLayouts, StripsAndTilesOfAnySizeGiveTheSameRows) {
    struct Layout {
        const char* name;
        uint32_t rowsPerStrip;
        uint32_t tileSide;
        uint16_t compression;
    };
    // The sizes deliberately do not divide 45 x 150 evenly. Strips of 7 rows leave a last one of
    // 3; 16-pixel tiles leave 13 columns at the right and 6 rows at the bottom; a 64-pixel tile is
    // wider than the picture. All the compressions are lossless, so the pixels must match exactly.
    const Layout layouts[] = {{"1 row per strip", 1, 0, COMPRESSION_NONE},
                              {"7 rows per strip", 7, 0, COMPRESSION_LZW},
                              {"one strip", 1000, 0, COMPRESSION_ADOBE_DEFLATE},
                              {"16x16 tiles", 0, 16, COMPRESSION_NONE},
                              {"64x64 tiles", 0, 64, COMPRESSION_LZW}};
    const TiffFixture base = RowCodedPicture(45, 150);
    ScratchDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        TiffFixture f = base;
        f.rowsPerStrip = layout.rowsPerStrip;
        f.tileSide = layout.tileSide;
        f.compression = layout.compression;
        const auto file = dir.File("layout.tif");
        ASSERT_TRUE(WriteTiffFixture(file.string(), f));
        const Decoded decoded = Read(ImgReadTiff, file);
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        ASSERT_EQ(decoded.width, 45u);
        ASSERT_EQ(decoded.height, 150u);
        EXPECT_EQ(decoded.rgb, base.samplesData);
    }
}

TEST(TiffReaderLayouts, BottomUpFileIsTurnedUpright) {
    TiffFixture f = RowCodedPicture(5, 40);
    f.orientation = ORIENTATION_BOTLEFT;  // the first stored row is the bottom one
    // 40 rows in strips of 3 leave a last strip of a single row, which becomes the top of the
    // upright picture.
    f.rowsPerStrip = 3;
    ScratchDir dir;
    ASSERT_TRUE(WriteTiffFixture(dir.File("bottom-up.tif").string(), f));
    const Decoded decoded = Read(ImgReadTiff, dir.File("bottom-up.tif"));
    ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
    for (unsigned y = 0; y < 40; ++y) {
        // The index is the red byte of the first pixel in output row y. Stored row 0 has red 0 and
        // must end at row 39, so row 0 must read 39.
        EXPECT_EQ(decoded.rgb[y * 5 * 3], 39 - y) << "row " << y;
    }
}

TEST(TiffReaderAlpha, AlphaIsCompositedOverWhite) {
    for (uint16_t extra : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
        SCOPED_TRACE(extra);
        TiffFixture f;
        f.width = 3, f.height = 1, f.samples = 4, f.extraSample = extra;
        // Opaque red, fully transparent, and half-covered red (premultiplied for ASSOCALPHA).
        const uint8_t halfRed = extra == EXTRASAMPLE_ASSOCALPHA ? 128 : 255;
        f.samplesData = {255, 0, 0, 255, 0, 0, 0, 0, halfRed, 0, 0, 128};
        ScratchDir dir;
        ASSERT_TRUE(WriteTiffFixture(dir.File("alpha.tif").string(), f));
        const Decoded decoded = Read(ImgReadTiff, dir.File("alpha.tif"));
        ASSERT_TRUE(decoded.ok()) << Outcome(decoded);
        // White adds 255 - 128 = 127 to each channel of the last pixel. Red is 128 + 127 = 255 in
        // both forms, since unassociated 255 is first scaled by 128 / 255. Green and blue are 0 +
        // 127. The tolerance of 1 leaves room for rounding.
        const std::vector<uint8_t> expected = {255, 0, 0, 255, 255, 255, 255, 127, 127};
        EXPECT_LE(WorstDifference(decoded.rgb, expected), 1);
    }
}

// ---- Errors, limits and progress
// ------------------------------------------------------------------

TEST(TiffReaderErrors, BadFilesGiveCode3AndUnopenableOnesCode2) {
    ScratchDir dir;
    // A valid little-endian TIFF header whose directory offset, 0x7FFFFFFF, lies far beyond these
    // 8 bytes, so the file opens but has no readable directory.
    WriteBytes(dir.File("text.tif"), {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    const TiffFixture f = RowCodedPicture(64, 64);
    ASSERT_TRUE(WriteTiffFixture(dir.File("whole.tif").string(), f));
    std::vector<uint8_t> bytes = FileBytes(dir.File("whole.tif"));
    // The pixel strips come first, the directory last: cutting the file loses the directory.
    bytes.resize(bytes.size() / 2);
    WriteBytes(dir.File("cut.tif"), bytes);
    EXPECT_EQ(Read(ImgReadTiff, dir.File("text.tif")).code, IMG_ERR_FILE_READ);
    EXPECT_EQ(Read(ImgReadTiff, dir.File("cut.tif")).code, IMG_ERR_FILE_READ);
    EXPECT_EQ(Read(ImgReadTiff, dir.File("missing.tif")).code, IMG_ERR_FILE_OPEN);
    // A folder in place of a file counts as unopenable, just like a missing one.
    EXPECT_EQ(Read(ImgReadTiff, dir.path()).code, IMG_ERR_FILE_OPEN);
}

TEST(TiffReaderBands, OneTallStripReadsAsShortStripsDo) {
    // A picture in one deflate strip is read row by row in short bands; its pixels must be
    // those of the same picture in strips of 8 rows, read a strip at a time.
    for (const uint16_t samples : {uint16_t{1}, uint16_t{3}}) {
        SCOPED_TRACE(samples);
        TiffFixture f;
        // Decoded, the single strip is 2048 x 2100 = 4,300,800 bytes in grey and three times that
        // in RGB.
        f.width = 2048, f.height = 2100, f.samples = samples;
        f.compression = COMPRESSION_ADOBE_DEFLATE;
        f.samplesData.resize(size_t{f.width} * f.height * samples);
        // A fixed seed gives the same noise on each run, and noise makes a repeated, skipped or
        // shifted row show up. The top byte is taken because the low bits of such a generator
        // repeat quickly.
        uint32_t state = 12345;
        for (uint8_t& v : f.samplesData)
            v = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
        ScratchDir dir;
        // The same samples are written twice and only the strip height differs. 2100 rows in
        // strips of 8 also leave a last strip of 4.
        f.rowsPerStrip = 8;
        ASSERT_TRUE(WriteTiffFixture(dir.File("strips.tif").string(), f));
        f.rowsPerStrip = f.height;
        ASSERT_TRUE(WriteTiffFixture(dir.File("one.tif").string(), f));
        const Decoded strips = Read(ImgReadTiff, dir.File("strips.tif"));
        const Decoded one = Read(ImgReadTiff, dir.File("one.tif"));
        ASSERT_TRUE(strips.ok());
        ASSERT_TRUE(one.ok());
        EXPECT_TRUE(one.rgb == strips.rgb);
    }
}

TEST(TiffReaderErrors, HugeDeclaredSizeGivesCode1) {
    // A valid 1-row file whose directory declares 70000 x 70000 pixels.
    TiffFixture f;
    f.width = 70000, f.height = 1, f.samples = 1;
    f.samplesData.assign(70000, 7);
    f.rowsPerStrip = 1;
    ScratchDir dir;
    ASSERT_TRUE(WriteTiffFixture(dir.File("wide.tif").string(), f));
    TIFF* tiff = TIFFOpen(dir.File("wide.tif").string().c_str(), "r+");
    ASSERT_NE(tiff, nullptr);
    // Only the declared height changes; the file still stores one row. 70000 x 70000 is
    // 4,900,000,000 pixels, which would wrap to 605,032,704 in 32 bits, so the refusal must rest
    // on a wider product.
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 70000u);
    // The changed tag exists only in memory until the directory is written back, and the file must
    // be closed before the reader opens it.
    TIFFRewriteDirectory(tiff);
    TIFFClose(tiff);
    EXPECT_EQ(Read(ImgReadTiff, dir.File("wide.tif")).code, IMG_ERR_NO_MEMORY);
}

TEST(TiffReaderProgress, ReportsRowsAndStopsWhenAsked) {
    TiffFixture f = RowCodedPicture(16, 600);
    f.rowsPerStrip = 4;
    ScratchDir dir;
    const auto file = dir.File("tall.tif");
    ASSERT_TRUE(WriteTiffFixture(file.string(), f));
    {
        // The counters are static, so they are read inside the block, before the next probe starts
        // its own count.
        ProgressProbe probe;
        ASSERT_TRUE(Read(ImgReadTiff, file).ok());
        EXPECT_GT(ProgressProbe::calls, 5u);
        EXPECT_EQ(ProgressProbe::lastDone, 600u);
        EXPECT_EQ(ProgressProbe::lastTotal, 600u);
    }
    {
        ProgressProbe probe(/*stop=*/2);
        EXPECT_EQ(Read(ImgReadTiff, file).code, IMG_ERR_CANCELLED);
        // The second report asks to stop, and no further report may follow it, although 600 rows
        // in strips of 4 would leave plenty to read.
        EXPECT_EQ(ProgressProbe::calls, 2u);
    }
}

}  // namespace
