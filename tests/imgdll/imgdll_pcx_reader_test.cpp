// ImgReadPcx over the corpus (golden outcomes, reference renderings, the same picture at
// several depths) and over small hand-made files for planes, palettes, runs and truncation.
#include "own_codec_support.h"
#include "pcx/pcx_decoder.h"

#include <gtest/gtest.h>

namespace {

using namespace own_codec_test;

// Checks PCX decoding along two paths: ReadPcx goes through the library's file function and its
// last error, while Decode hands bytes in memory straight to the decoder. The corpus tests compare
// results with a golden table, PNG renderings and sibling files. The hand-made tests take a header
// from Header, patch it where needed, append pixel data and check single pixels or the error code.
// Either path yields a Picture plus an error, and an empty rgb marks a failed read.
Picture ReadPcx(const std::filesystem::path& path, int& error) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadPcx(path.string().c_str(), &width, &height);
    // Fetched straight after the read, before another library call can replace it.
    error = ImgGetLastError();
    return TakePicture(handle, width, height);
}

TEST(PcxCorpus, OutcomesMatchTheGoldenTableAndValidFilesDecode) {
    codec_test::ExpectCorpusMatchesGolden({
        .prefix = "pcx/",
        .golden = "pcx_corpus.txt",
        .header =
            "# ImgReadPcx's outcome for every corpus PCX: \"ok WxH\" or \"error <code>\" (3 = Error on file read).\n"
            "# Decided for the unusual files:\n"
            "# - pillow/01r_00 and pcx_overrun.bin: bytes per line too few for the width: rejected.\n"
            "# - pillow/odd_stride: an odd bytes-per-line count is accepted.\n"
            "# - cga/CGA_FSD, CGA_RGBI (2-bit): decoded with the CGA colours the header gives: as RGB when\n"
            "#   every header byte is a CGA level (FSD: black, cyan, magenta, white), else as background\n"
            "#   nibble plus palette/intensity bits (RGBI: blue; light green, light red, yellow).\n"
            "# - pcx-crate/tiny (version 3): default EGA colours, as version 3 carries no palette.\n"
            "# Columns: expect (MANIFEST.tsv), outcome, file. Regenerate with KELVANE_UPDATE_GOLDEN=1\n"
            "# and review the diff.\n",
        .read =
            [](const std::filesystem::path& file) { return codec_test::Read(ImgReadPcx, file); },
        .outcome = {},
        .checkFile = {},
    });
}

TEST(PcxCorpus, PixelsMatchTheReferenceRenderings) {
    SKIP_WITHOUT_CORPUS();
    // The pcx crate's renderings of the files whose colours are not a matter of choice.
    for (const char* name : {"pcx-crate/gmarbles", "pcx-crate/marbles", "pcx-crate/cga/CGA_BW"}) {
        int error = 0;
        const std::string stem = std::string("pcx/") + name;
        const Picture picture = ReadPcx(CorpusDir() / (stem + ".pcx"), error);
        const Picture fallback = ReadPcx(CorpusDir() / (stem + ".PCX"), error);
        // The extension's case varies between files, which matters on case-sensitive file systems.
        // Both spellings are read each time, so error describes only the second attempt, and
        // success is judged by whether rgb is empty.
        const Picture& ours = picture.rgb.empty() ? fallback : picture;
        const Picture reference = ReadPngDirectly(CorpusDir() / (stem + ".png"));
        ASSERT_FALSE(ours.rgb.empty()) << name;
        ASSERT_EQ(reference.width, ours.width) << name;
        ASSERT_EQ(reference.height, ours.height) << name;
        EXPECT_EQ(0, MaxChannelDifference(ours, reference)) << name;
    }
}

TEST(PcxCorpus, PastelFilesShowTheSamePictureAtEveryDepth) {
    SKIP_WITHOUT_CORPUS();
    // The 4-bit variant of this set is not in the corpus; the other three are.
    int error = 0;
    const Picture rgb = ReadPcx(CorpusDir() / "pcx/pastel/testpcx_rgb.pcx", error);
    const Picture pal8 = ReadPcx(CorpusDir() / "pcx/pastel/testpcx_8bit.pcx", error);
    const Picture mono = ReadPcx(CorpusDir() / "pcx/pastel/testpcx_1bit.pcx", error);
    for (const Picture* p : {&rgb, &pal8, &mono}) {
        EXPECT_EQ(70u, p->width);
        EXPECT_EQ(63u, p->height);
    }
    // The loop below indexes pal8 by the size of rgb, so unequal sizes have to end the test here.
    ASSERT_EQ(rgb.rgb.size(), pal8.rgb.size());
    // The 8-bit file holds the 24-bit picture through its palette.
    long total = 0;
    for (size_t i = 0; i < rgb.rgb.size(); ++i) total += std::abs(rgb.rgb[i] - pal8.rgb[i]);
    // The palette cannot hold every 24-bit colour, so the average difference per channel is
    // bounded instead of demanding equal bytes.
    EXPECT_LT(double(total) / double(rgb.rgb.size()), 4.0);
    // The 1-bit file is pure black and white.
    for (const uint8_t v : mono.rgb) ASSERT_TRUE(v == 0 || v == 255);
}

// ---- Hand-made files -------------------------------------------------------------------------

std::vector<uint8_t> Header(unsigned version, unsigned bits, unsigned planes, unsigned width,
                            unsigned height, unsigned bytesPerLine, bool rle = true) {
    // Everything not set below stays zero, so the window starts at (0, 0) and the header palette
    // is black until a test fills it in.
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A;
    h[1] = static_cast<uint8_t>(version);
    h[2] = rle ? 1 : 0;
    h[3] = static_cast<uint8_t>(bits);
    // The window stores the last coordinate, not the size, low byte first: a width of 4000 becomes
    // 3999 = 0x0F9F, stored as 0x9F, 0x0F.
    h[8] = static_cast<uint8_t>(width - 1);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>(height - 1);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    h[65] = static_cast<uint8_t>(planes);
    // This counts the bytes of one plane's line, so a row takes planes * bytesPerLine bytes: 4
    // planes of 2 bytes need 8.
    h[66] = static_cast<uint8_t>(bytesPerLine);
    h[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return h;
}

Picture Decode(const std::vector<uint8_t>& bytes, int& error) {
    imgdll::RgbImage image;
    error = imgdll::pcx::DecodePcx(bytes, image, false);
    return PictureOf(image, error);
}

TEST(PcxDecoder, EightBitRunsCrossLinesAndUseTheVgaPalette) {
    // Lines are 4 bytes for 3 pixels, so the last byte of each is padding. The data unpacks to 1 1
    // 1 1 and 1 1 2 3, which makes the second row 1, 1, 2 and leaves the 3 unseen.
    auto file = Header(5, 8, 1, 3, 2, 4);
    // Eight bytes: a run of 6 x index 1 crossing into the second line, then 2, 3.
    file.insert(file.end(), {0xC6, 1, 2, 3});
    // This marker byte introduces the 768-byte palette at the end of the file. Entry i is (i, 2i,
    // 7), with 2i wrapping above 127, so a pixel's colour reveals its index.
    file.push_back(0x0C);
    for (unsigned i = 0; i < 256; ++i) file.insert(file.end(), {uint8_t(i), uint8_t(2 * i), 7});
    int error = 0;
    const Picture p = Decode(file, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{1, 2, 7}), At(p, 0, 0));
    EXPECT_EQ((Pixel{1, 2, 7}), At(p, 1, 1));
    EXPECT_EQ((Pixel{2, 4, 7}), At(p, 2, 1));
}

TEST(PcxDecoder, FourPlanesIndexTheHeaderPaletteAndVersion3UsesEgaColours) {
    for (const unsigned version : {5u, 3u}) {
        auto file = Header(version, 1, 4, 2, 1, 2);
        file[16 + 3 * 5] = 10;  // entry 5 = (10, 20, 30)
        file[16 + 3 * 5 + 1] = 20;
        file[16 + 3 * 5 + 2] = 30;
        // Pixel 0: planes 0 and 2 set -> index 5; pixel 1: plane 3 -> index 8.
        file.insert(file.end(), {0x80, 0, 0, 0, 0x80, 0, 0x40, 0});
        int error = 0;
        const Picture p = Decode(file, error);
        ASSERT_EQ(IMG_ERR_NONE, error);
        // Both versions carry the same header palette. Version 5 must use it, which gives black
        // for the unset entry 8, while version 3 must ignore it.
        if (version == 5) {
            EXPECT_EQ((Pixel{10, 20, 30}), At(p, 0, 0));
            EXPECT_EQ((Pixel{0, 0, 0}), At(p, 1, 0));
        } else {
            EXPECT_EQ((Pixel{0xAA, 0x00, 0xAA}), At(p, 0, 0));  // EGA magenta
            EXPECT_EQ((Pixel{0x55, 0x55, 0x55}), At(p, 1, 0));  // EGA dark grey
        }
    }
}

TEST(PcxDecoder, TwoBitPicturesUseTheCgaColoursOfTheHeader) {
    auto file = Header(5, 2, 1, 4, 1, 2);
    // Neither 0x10 nor 0x20 is a CGA level, which keeps this header out of the RGB reading tested
    // further down. The high nibble, 1, selects blue.
    file[16] = 0x10;                     // background: blue
    file[19] = 0x20;                     // green/red/brown palette, bright
    // 0x1B is 00 01 10 11 in binary, the leftmost pixel in the highest bits; the zero fills the
    // line up to its 2 bytes.
    file.insert(file.end(), {0x1B, 0});  // indices 0, 1, 2, 3
    int error = 0;
    const Picture p = Decode(file, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{0x00, 0x00, 0xAA}), At(p, 0, 0));
    EXPECT_EQ((Pixel{0x55, 0xFF, 0x55}), At(p, 1, 0));
    EXPECT_EQ((Pixel{0xFF, 0x55, 0x55}), At(p, 2, 0));
    EXPECT_EQ((Pixel{0xFF, 0xFF, 0x55}), At(p, 3, 0));

    // A header whose bytes are all CGA levels holds the four colours as RGB.
    file[16] = 0x00;
    file[19] = 0x00;
    // Bytes 16 to 27 are four RGB triples: 00 00 00, 00 FF FF, FF 00 FF and FF FF FF. Byte 23 is
    // magenta's green and has to stay zero.
    for (size_t i : {20, 21, 22, 24, 25, 26, 27}) file[i] = 0xFF;  // cyan, magenta, white
    file[23] = 0x00;
    const Picture q = Decode(file, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{0x00, 0x00, 0x00}), At(q, 0, 0));
    EXPECT_EQ((Pixel{0x00, 0xFF, 0xFF}), At(q, 1, 0));
    EXPECT_EQ((Pixel{0xFF, 0x00, 0xFF}), At(q, 2, 0));
    EXPECT_EQ((Pixel{0xFF, 0xFF, 0xFF}), At(q, 3, 0));
}

TEST(PcxDecoder, MalformedAndTruncatedFilesAreRejected) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int code;
    };
    // The header is taken by value, so each case extends its own copy.
    auto with = [](std::vector<uint8_t> header, std::initializer_list<uint8_t> data) {
        header.insert(header.end(), data);
        return header;
    };
    std::vector<uint8_t> notPcx = Header(5, 8, 1, 2, 2, 2);
    notPcx[0] = 0x0B;
    std::vector<uint8_t> inverted = Header(5, 8, 1, 2, 2, 2);
    inverted[4] = 9;  // xMin beyond xMax
    // Several cases carry enough data so that only the header can cause the refusal: the 2 x 2
    // ones have all 4 bytes, and 0xC6 supplies the 6 bytes that 3 planes of 2 need. In the
    // truncated case a run of 5 and one literal give 6 of 16 bytes. In the cut-off run 3 of 4
    // bytes arrive, then 0xC1 announces a value that never comes. The last case offers a run of 63
    // bytes for 48 million.
    const Case cases[] = {
        {"empty", {}, IMG_ERR_FILE_READ},
        {"short header", std::vector<uint8_t>(100, 0x0A), IMG_ERR_FILE_READ},
        {"wrong maker", with(notPcx, {1, 2, 3, 4}), IMG_ERR_FILE_READ},
        {"inverted window", with(inverted, {1, 2, 3, 4}), IMG_ERR_FILE_READ},
        {"lines too short", with(Header(5, 8, 1, 9, 1, 8), {0xC9, 1}), IMG_ERR_FILE_READ},
        {"3 planes of 4 bits", with(Header(5, 4, 3, 2, 1, 2), {0xC6, 1}), IMG_ERR_FILE_READ},
        {"truncated data", with(Header(5, 8, 1, 4, 4, 4), {0xC5, 1, 2}), IMG_ERR_FILE_READ},
        {"run cut off", with(Header(5, 8, 1, 4, 1, 4), {0xC3, 1, 0xC1}), IMG_ERR_FILE_READ},
        {"too large", with(Header(5, 8, 1, 65535, 65535, 65535), {0xC1, 1}), IMG_ERR_NO_MEMORY},
        {"far too little data", with(Header(5, 8, 3, 4000, 4000, 4000), {0xFF, 1}),
         IMG_ERR_FILE_READ},
    };
    for (const Case& c : cases) {
        int error = 0;
        const Picture p = Decode(c.bytes, error);
        // A failure must also leave no partly decoded picture behind, whatever the code.
        EXPECT_TRUE(p.rgb.empty()) << c.what;
        EXPECT_EQ(c.code, error) << c.what;
    }
}

TEST(PcxReader, MissingFileIsAnOpenErrorAndProgressCanCancel) {
    unsigned w = 0, h = 0;
    // Needs no corpus, so it comes before the skip and runs everywhere.
    EXPECT_EQ(nullptr, ImgReadPcx("/nonexistent/none.pcx", &w, &h));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());

    SKIP_WITHOUT_CORPUS();
    // Lets the read go on below the halfway mark: with a total of 100, a report of 49 continues
    // and 50 cancels.
    ImgSetProgressCallback([](unsigned done, unsigned total) { return done * 2 < total ? 1 : 0; });
    const std::string path = (CorpusDir() / "pcx/allegro5/mysha.pcx").string();
    EXPECT_EQ(nullptr, ImgReadPcx(path.c_str(), &w, &h));
    EXPECT_EQ(IMG_ERR_CANCELLED, ImgGetLastError());
    // The callback outlives this test unless removed, and would cancel later reads. The checks
    // above are EXPECTs, which do not return early, so this line is still reached when they fail.
    ImgSetProgressCallback(nullptr);
}

}  // namespace
