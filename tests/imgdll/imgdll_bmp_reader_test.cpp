// ImgReadBmp over the corpus (sizes, pixels against the bmpsuite reference renderings, the
// golden table of outcomes for unusual files) and over small hand-made files that pin down the
// decoder's choices.
#include "bmp/bmp_decoder.h"
#include "own_codec_support.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

using namespace own_codec_test;

// Reads through the exported function, as a client would, while Decode below hands bytes straight
// to the decoder. The error code is fetched before TakePicture runs, so it belongs to this read
// and to nothing that happens while the pixels are taken over.
Picture ReadBmp(const std::filesystem::path& path, int& error) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadBmp(path.string().c_str(), &width, &height);
    error = ImgGetLastError();
    return TakePicture(handle, width, height);
}

// The reference rendering of a corpus BMP. bmpsuite's html/<name>.png where it exists (for
// skipped RLE pixels the "-0" one: palette colour 0 is our choice; for the non-square picture
// the unstretched "-e" one). Files that store the very same picture another way share the
// reference of their plain variant.
std::filesystem::path ReferenceFor(const std::string& bmpPath) {
    // Keys are corpus paths below bmp/bmpsuite/ without their extension; values are file stems in
    // the html folder. The folder letter is part of the key but not of the value, so
    // "q/pal8os2v2-40sz" leads to html/pal8.png.
    static const std::map<std::string, std::string> kSamePictureAs = {
        {"g/pal1wb", "pal1"},
        {"g/pal4rle", "pal4"},
        {"g/pal8os2", "pal8"},
        {"g/pal8topdown", "pal8"},
        {"g/pal8v4", "pal8"},
        {"g/pal8v5", "pal8"},
        {"g/rgb16-565pal", "rgb16-565"},
        {"g/rgb24pal", "rgb24"},
        {"g/rgb32", "rgb24"},
        {"g/rgb32bf", "rgb24"},
        {"q/pal8offs", "pal8"},
        {"q/pal8os2-hs", "pal8"},
        {"q/pal8os2-sz", "pal8"},
        {"q/pal8os2sp", "pal8"},
        {"q/pal8os2v2", "pal8"},
        {"q/pal8os2v2-sz", "pal8"},
        {"q/pal8os2v2-40sz", "pal8"},
        {"q/pal8oversizepal", "pal8"},
        {"q/rgb24largepal", "rgb24"},
        {"q/rgb24prof", "rgb24"},
        {"q/rgb24lprof", "rgb24"},
        {"q/rgb32-111110", "rgb24"},
        {"q/rgb32-xbgr", "rgb24"},
        {"q/rgb32h52", "rgb24"},
        {"q/rgba32-2", "rgba32"},
        {"q/rgba32h56", "rgba32"},
        {"g/pal8nonsquare", "pal8nonsquare-e"},
        {"q/pal8rletrns", "pal8rletrns-0"},
        {"q/pal4rlecut", "pal4rlecut-0"}};
    const std::string prefix = "bmp/bmpsuite/";
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    // An empty path is this function's way of saying "no reference", and the pixel test skips such
    // a file.
    if (bmpPath.rfind(prefix, 0) != 0) return {};
    // Its reference shows the unused bit as transparency; we read 16-bit BI_RGB as opaque.
    if (bmpPath == prefix + "q/rgb16faketrns.bmp") return {};
    std::string name = bmpPath.substr(prefix.size());
    // Assumes a three-letter extension with its dot. "bmp/bmpsuite/g/rgb24pal.bmp" loses the
    // prefix to become "g/rgb24pal.bmp", then four characters to become "g/rgb24pal", which the
    // table maps to "rgb24".
    name = name.substr(0, name.size() - 4);  // ".bmp"
    const auto alias = kSamePictureAs.find(name);
    // Without an alias the stem is whatever follows the folder: "g/pal1" gives "pal1". A name with
    // no slash is kept whole, because find returns npos and npos + 1 wraps to 0.
    const std::string stem =
        alias != kSamePictureAs.end() ? alias->second : name.substr(name.find('/') + 1);
    const std::filesystem::path reference = CorpusDir() / "bmp/bmpsuite/html" / (stem + ".png");
    // A reference that is not on disk ends in the same empty path as a file that has none, so the
    // caller needs one check for both.
    return std::filesystem::exists(reference) ? reference : std::filesystem::path();
}

TEST(BmpCorpus, OutcomesMatchTheGoldenTableAndValidFilesDecode) {
    codec_test::ExpectCorpusMatchesGolden({
        .prefix = "bmp/",
        .golden = "bmp_corpus.txt",
        .header =
            "# ImgReadBmp's outcome for every corpus BMP: \"ok WxH\" or \"error <code>\" (6 = Bad BMP file,\n"
            "# 1 = picture too large). Decided for the unusual files:\n"
            "# - b/: bad size/density/file-size fields are ignored (decoded); RLE streams that run past the\n"
            "#   picture are clipped (decoded without harm); rgb16-880's empty blue mask gives blue 0; a\n"
            "#   colour table larger than the file, planes other than 1, a negative width, top-down RLE and\n"
            "#   truncated pixel data are rejected; huge sizes are code 1 before anything is allocated.\n"
            "# - q/: 2-bit, one-entry palettes, odd OS/2 headers, short or oversized tables, RLE24, any\n"
            "#   contiguous bit fields and alpha (composited over white) decode; embedded PNG, 64-bit pixels\n"
            "#   and the OS/2 bitmap array (x/ba-bm) are rejected.\n"
            "# - pillow/mmap_error: its pixel offset points at the colour table, leaving no palette: rejected.\n"
            "# - image-rs Bad_unusual_extend_buffer_usage: 133 bytes of RLE4 for 2554x18803 pixels. RLE may\n"
            "#   leave areas blank, but over 2^20 pixels at more than 4096 pixels per data byte is refused\n"
            "#   (code 6), so a few bytes cannot allocate a huge picture.\n"
            "# Columns: expect (MANIFEST.tsv), outcome, file. Regenerate with KELVANE_UPDATE_GOLDEN=1\n"
            "# and review the diff.\n",
        .read =
            [](const std::filesystem::path& file) { return codec_test::Read(ImgReadBmp, file); },
        .outcome = {},
        .checkFile = {},
    });
}

TEST(BmpCorpus, PixelsMatchTheReferenceRenderings) {
    SKIP_WITHOUT_CORPUS();
    // Counts the files that get all the way to a pixel comparison. Both continue statements below
    // pass over a file silently, so without the lower bound at the end this test could succeed
    // having compared nothing.
    int compared = 0;
    for (const ManifestRow& row : TestFiles("bmp/bmpsuite/")) {
        const std::filesystem::path referencePath = ReferenceFor(row.path);
        if (referencePath.empty()) continue;
        int error = 0;
        const Picture picture = ReadBmp(CorpusDir() / row.path, error);
        if (picture.rgb.empty()) continue;  // a rejected questionable file: see the golden table
        const Picture reference = ReadPngDirectly(referencePath);
        // An unreadable reference stops the test instead of being skipped: it is a problem with
        // the corpus or the PNG helper, not a choice of the BMP decoder. The sizes are asserted
        // next because comparing channels pairwise means nothing when the dimensions differ.
        ASSERT_FALSE(reference.rgb.empty()) << referencePath;
        ASSERT_EQ(reference.width, picture.width) << row.path;
        ASSERT_EQ(reference.height, picture.height) << row.path;
        // The good files match exactly; the others may differ by the rounding of unusual
        // channel widths and of alpha compositing.
        const int tolerance = row.expect == "valid" ? 0 : 2;
        // MaxChannelDifference is held to the worst single channel, so one wrong pixel fails a
        // file however large it is. For a row marked "valid" the limit is 0, which demands
        // identical bytes.
        EXPECT_LE(MaxChannelDifference(picture, reference), tolerance)
            << row.path << " against " << referencePath.filename();
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST(BmpCorpus, PhotosAndImageRsFilesDecodeToTheirHeaderSize) {
    SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* path;
        unsigned width, height;
    };
    const Case cases[] = {{"bmp/image-rs/images/Core_1_Bit.bmp", 435, 353},
                          {"bmp/image-rs/images/V5_A1_R5_G5_B5.bmp", 16, 16},
                          {"bmp/libjpeg-turbo/shira_bird8.bmp", 192, 144},
                          {"bmp/pillow/hopper_rle8.bmp", 128, 128}};
    for (const Case& c : cases) {
        int error = 0;
        const Picture picture = ReadBmp(CorpusDir() / c.path, error);
        EXPECT_EQ(c.width, picture.width) << c.path;
        EXPECT_EQ(c.height, picture.height) << c.path;
    }
}

TEST(BmpCorpus, RleRowsWithTooMuchDataDecodeLikeTheCleanFile) {
    SKIP_WITHOUT_CORPUS();
    int error = 0;
    const Picture clean = ReadBmp(CorpusDir() / "bmp/pillow/hopper_rle8.bmp", error);
    const Picture overflow =
        ReadBmp(CorpusDir() / "bmp/pillow/hopper_rle8_row_overflow.bmp", error);
    // Both pictures must hold pixels before they are compared, since two failed reads would give
    // two empty vectors and count as equal.
    ASSERT_FALSE(clean.rgb.empty());
    ASSERT_FALSE(overflow.rgb.empty());
    EXPECT_EQ(clean.rgb, overflow.rgb);
}

// ---- Hand-made files -------------------------------------------------------------------------

class BmpBuilder {
public:
    // A BITMAPINFOHEADER file with the given fields; the colour table and bits are appended.
    BmpBuilder(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
               uint32_t coloursUsed = 0) {
        // The signature and the three words after it make the 14-byte file header; the fields from
        // the 40 onwards make the info header, so a colour table or masks start at byte 54. The
        // file size stays 0, which the tests that expect success rely on the decoder accepting.
        m_bytes = {'B', 'M'};
        Put32(0);
        Put32(0);
        Put32(0);  // pixel offset, patched by Bits()
        Put32(40);
        // The cast keeps the two's complement bits, so tests can pass negative sizes: -1 is stored
        // as FF FF FF FF. A negative height is how a BMP says that its rows run from top to
        // bottom.
        Put32(static_cast<uint32_t>(width));
        Put32(static_cast<uint32_t>(height));
        Put16(1);
        Put16(bits);
        Put32(compression);
        Put32(0);
        Put32(2835);
        Put32(2835);
        // Several tests leave this at 0 and still append just two or three colours. The palette is
        // then shorter than the bit depth allows, and the decoder is expected to cope with that.
        Put32(coloursUsed);
        Put32(0);
    }
    // Takes red, green, blue but stores blue, green, red and a zero byte, the order of a BMP
    // colour table. Colours get their index from the order of the calls, and all of them must come
    // before Bits.
    BmpBuilder& Colour(uint8_t r, uint8_t g, uint8_t b) {
        m_bytes.insert(m_bytes.end(), {b, g, r, 0});
        return *this;
    }
    BmpBuilder& Raw(std::initializer_list<uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data);
        return *this;
    }
    // Marks the start of the pixel data.
    BmpBuilder& Bits(std::initializer_list<uint8_t> data) {
        // The offset is the current length, so palette entries and masks must already be in place.
        // With three colours it is 54 + 12 = 66, written little-endian at bytes 10 to 13 as 42 00
        // 00 00. Another call would move the offset to the later data.
        const auto offset = static_cast<uint32_t>(m_bytes.size());
        for (int i = 0; i < 4; ++i) m_bytes[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        return Raw(data);
    }
    // Public because the bit-field tests append their channel masks with it, right behind the
    // header where a palette would otherwise stand. The low byte goes first: 0xC000 becomes 00 C0
    // 00 00.
    BmpBuilder& Put32(uint32_t v) {
        return Raw({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    void Put16(uint16_t v) { Raw({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    std::vector<uint8_t> m_bytes;
};

// Decodes from memory, with no file and no exported function in between, so the error is the
// decoder's own return value and not the library's last error.
Picture Decode(const std::vector<uint8_t>& bytes, int& error) {
    imgdll::RgbImage image;
    error = imgdll::bmp::DecodeBmpFile(bytes, image, false);
    return PictureOf(image, error);
}

TEST(BmpDecoder, Rle8EscapesSkipPixelsInColourZeroAndClipLongRuns) {
    // 4x3 RLE8, bottom-up: row 0 (bottom) = run of 6 x index 1 (clipped to 4); then a delta of
    // (1, 1) to x=1 on row 2 (top), absolute run of 3 pixels 2,1,2; end of bitmap.
    BmpBuilder bmp(4, 3, 8, 1);
    bmp.Colour(10, 20, 30).Colour(255, 0, 0).Colour(0, 0, 255);
    // Pair by pair: 6,1 is the long run; 0,0 ends the line and moves to x=0 on row 1; 0,2,1,1 is
    // the delta to x=1 on row 2; 0,3 announces three literal pixels 2,1,2, followed by a zero that
    // pads them to an even length; 0,1 ends the bitmap.
    bmp.Bits({6, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1});
    int error = 0;
    const Picture p = Decode(bmp.bytes(), error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    const Pixel zero{10, 20, 30}, red{255, 0, 0}, blue{0, 0, 255};
    // At counts rows from the top whereas the file stores the bottom row first, so the first
    // stored row is y=2 here.
    for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(red, At(p, x, 2)) << x;   // bottom row
    for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(zero, At(p, x, 1)) << x;  // skipped row
    EXPECT_EQ(zero, At(p, 0, 0));
    EXPECT_EQ(blue, At(p, 1, 0));
    EXPECT_EQ(red, At(p, 2, 0));
    EXPECT_EQ(blue, At(p, 3, 0));
}

TEST(BmpDecoder, Rle4AlternatesNibblesAndEndsCleanlyOnTruncatedData) {
    BmpBuilder bmp(5, 2, 4, 2);
    // The high nibble comes first, so 0x12 repeated over five pixels gives white, green, white,
    // green, white. After the end of line, 0,4 promises four literal pixels, but the single byte
    // 0x21 supplies two, green and white. The rest of the top row stays colour 0, and the result
    // is still IMG_ERR_NONE.
    bmp.Colour(0, 0, 0).Colour(255, 255, 255).Colour(0, 255, 0);
    // Bottom row: 5 pixels alternating 1,2,1,2,1; then an absolute run cut short by the file.
    bmp.Bits({5, 0x12, 0, 0, 0, 4, 0x21});
    int error = 0;
    const Picture p = Decode(bmp.bytes(), error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    const Pixel white{255, 255, 255}, green{0, 255, 0}, black{0, 0, 0};
    EXPECT_EQ(white, At(p, 0, 1));
    EXPECT_EQ(green, At(p, 1, 1));
    EXPECT_EQ(white, At(p, 4, 1));
    EXPECT_EQ(green, At(p, 0, 0));
    EXPECT_EQ(white, At(p, 1, 0));
    EXPECT_EQ(black, At(p, 2, 0));  // not in the data: colour 0
}

TEST(BmpDecoder, BitFieldsScaleAnyContiguousMaskToEightBits) {
    // 16-bit 2-3-1 masks (red 0xC000, green 0x3800, blue 0x0400): all-ones is white.
    BmpBuilder bmp(1, 1, 16, 3);
    bmp.Put32(0xC000).Put32(0x3800).Put32(0x0400);
    // Stored low byte first, so the pixel is 0xFC00, exactly the three masks combined. The two
    // zeros pad the row to four bytes.
    bmp.Bits({0x00, 0xFC, 0, 0});
    int error = 0;
    Picture p = Decode(bmp.bytes(), error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{255, 255, 255}), At(p, 0, 0));

    BmpBuilder half(1, 1, 16, 3);
    half.Put32(0xC000).Put32(0x3800).Put32(0x0400);
    // The pixel is 0x5000, binary 0101 0000 0000 0000: the top two bits are 01, the next three 010
    // and the blue bit 0. Scaling gives 1 * 255 / 3 = 85 and 2 * 255 / 7 = 72.86, so the expected
    // 73 also pins down rounding to nearest instead of truncation.
    half.Bits({0x00, 0x50, 0, 0});  // red 1 of 3, green 2 of 7, blue 0
    p = Decode(half.bytes(), error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{85, 73, 0}), At(p, 0, 0));
}

TEST(BmpDecoder, IndicesBeyondThePaletteAreBlack) {
    BmpBuilder bmp(2, 1, 8, 0, 1);
    bmp.Colour(200, 100, 50);
    // Index 7 lies past the one-entry palette. Colour 0 is deliberately not black here, so the
    // test can tell "black" from "falls back to the first colour". The last two bytes are row
    // padding.
    bmp.Bits({0, 7, 0, 0});
    int error = 0;
    const Picture p = Decode(bmp.bytes(), error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{200, 100, 50}), At(p, 0, 0));
    EXPECT_EQ((Pixel{0, 0, 0}), At(p, 1, 0));
}

TEST(BmpDecoder, MalformedHeadersAreRejected) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int code;
    };
    auto file = [](int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                   std::initializer_list<uint8_t> bitsData, uint32_t colours = 0) {
        BmpBuilder b(w, h, bits, compression, colours);
        if (bits <= 8) b.Colour(0, 0, 0).Colour(255, 255, 255);
        b.Bits(bitsData);
        // The lambda's return type is deduced without the reference, so the bytes are copied out
        // before the local builder goes away.
        return b.bytes();
    };
    // The sizes decide which check answers. 2^15 x 2^14 is 536,870,912 pixels with four bytes of
    // data, and expecting IMG_ERR_NO_MEMORY shows that size is judged before missing data. A 4x4
    // picture at 24 bits needs 4 rows of 12 bytes, 48 in all, and gets 4. The palette of 200 would
    // take 800 bytes and has 8. The RLE picture has 2^24 pixels for 4 bytes, far above 4096 per
    // byte.
    std::vector<Case> cases = {
        {"empty", {}, IMG_ERR_BAD_BMP},
        {"not BM", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, IMG_ERR_BAD_BMP},
        {"zero width", file(0, 1, 24, 0, {0, 0, 0, 0}), IMG_ERR_BAD_BMP},
        {"negative width", file(-1, 1, 24, 0, {0, 0, 0, 0}), IMG_ERR_BAD_BMP},
        {"bits 3", file(1, 1, 3, 0, {0, 0, 0, 0}), IMG_ERR_BAD_BMP},
        {"too large", file(1 << 15, 1 << 14, 24, 0, {0, 0, 0, 0}), IMG_ERR_NO_MEMORY},
        {"pixel data missing", file(4, 4, 24, 0, {0, 0, 0, 0}), IMG_ERR_BAD_BMP},
        {"top-down RLE", file(2, -2, 8, 1, {0, 1}), IMG_ERR_BAD_BMP},
        {"RLE8 with 4 bits", file(2, 2, 4, 1, {0, 1}), IMG_ERR_BAD_BMP},
        {"embedded JPEG", file(2, 2, 24, 4, {0, 1}), IMG_ERR_BAD_BMP},
        {"colour table beyond the file", file(1, 1, 8, 0, {0, 0, 0, 0}, 200), IMG_ERR_BAD_BMP},
        {"a few RLE bytes for a huge picture", file(4096, 4096, 8, 1, {0, 0, 0, 1}),
         IMG_ERR_BAD_BMP},
    };
    // 0xF00F has ones in bits 15 to 12 and again in bits 3 to 0. The green and blue masks are
    // contiguous and overlap nothing, so the gap in red is the sole reason for the refusal.
    BmpBuilder gaps(1, 1, 16, 3);
    gaps.Put32(0xF00F).Put32(0x0F00).Put32(0x00F0).Bits({0, 0, 0, 0});
    cases.push_back({"non-contiguous mask", gaps.bytes(), IMG_ERR_BAD_BMP});
    for (const Case& c : cases) {
        int error = 0;
        const Picture p = Decode(c.bytes, error);
        EXPECT_TRUE(p.rgb.empty()) << c.what;
        EXPECT_EQ(c.code, error) << c.what;
    }
}

TEST(BmpReader, MissingFileIsAnOpenErrorAndProgressCanCancel) {
    unsigned w = 0, h = 0;
    EXPECT_EQ(nullptr, ImgReadBmp("/nonexistent/none.bmp", &w, &h));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());
    EXPECT_EQ(nullptr, ImgReadBmp(nullptr, &w, &h));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());

    // The checks above need no files and run everywhere; from here on a real picture is required.
    SKIP_WITHOUT_CORPUS();
    // Static because a lambda that captures nothing can still reach it. It outlives the test,
    // hence the separate reset before each run.
    static unsigned calls;
    calls = 0;
    ImgSetProgressCallback([](unsigned done, unsigned total) {
        ++calls;
        EXPECT_LE(done, total);
        // Returning 0 asks for cancellation. With a total of 64 the read goes on up to 31 and is
        // stopped at 32.
        return done < total / 2 ? 1 : 0;
    });
    const std::string path = (CorpusDir() / "bmp/bmpsuite/g/rgb24.bmp").string();
    EXPECT_EQ(nullptr, ImgReadBmp(path.c_str(), &w, &h));
    EXPECT_EQ(IMG_ERR_CANCELLED, ImgGetLastError());
    EXPECT_GT(calls, 1u);
    // The callback stays installed until it is replaced, and it would cancel the next read as
    // well. Removing it lets the same file prove that a cancelled read does not spoil later ones.
    ImgSetProgressCallback(nullptr);
    const imgdll::OwnedHandle handle(ImgReadBmp(path.c_str(), &w, &h));
    EXPECT_TRUE(handle);
}

}  // namespace
