// ImgWriteBmp24 and ImgWriteBmpIndexed: the files are read back by independent decoders
// (ImageMagick's identify, file(1)), by parsing their headers here, and by ImgReadBmp.
#include "own_codec_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>

namespace {

using namespace own_codec_test;

// Returns what the command prints, with error output discarded and trailing newlines and spaces
// removed so that results compare directly with literals. The exit status is not reported: a
// command that fails or cannot be started shows up as empty or incomplete text.
std::string RunTool(const std::string& command) {
    std::string output;
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    // Lines longer than 255 characters arrive in several pieces, which the loop joins again.
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// popen runs its command through the shell, so the shell's own "command -v" works here. It prints
// something for a known tool and nothing for an unknown one, which makes the empty string the
// answer "no".
bool HaveTool(const char* name) { return !RunTool(std::string("command -v ") + name).empty(); }

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened to 32 bits unsigned before its shift, since as a plain int a value of
// 128 or more would not fit once shifted by 24. The caller must make sure that at + 3 is inside
// the vector. The bytes 36 00 00 00 give 54.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

struct BmpFacts {
    // The fields follow the order of the initialiser in Facts, which fills them by position.
    // planesBits holds two 16-bit fields read at once: planes in the low half, bits per pixel in
    // the high half.
    uint32_t fileSize, offset, header, width, height, planesBits, compression, colours;
};
BmpFacts Facts(const std::vector<uint8_t>& b) {
    // Byte positions in the file: 2 and 10 lie in the 14-byte file header, the others in the info
    // header that starts at 14. The last read touches byte 49, so the file must be at least 50
    // bytes long.
    return {Le32(b, 2),  Le32(b, 10), Le32(b, 14), Le32(b, 18),
            Le32(b, 22), Le32(b, 26), Le32(b, 30), Le32(b, 46)};
}

// A picture with a gradient, a few solid colours and odd sizes.
std::vector<uint8_t> TestRgb(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
            // The casts wrap modulo 256, so x = 40 gives 280 - 256 = 24. Pixel (0,0) is always
            // black, which the ImageMagick test below depends on.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>((x + y) * 3);
        }
    }
    return rgb;
}

std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> TestPalette() {
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    // Red equals the index, so no two entries are alike. A wrong index therefore always shows as a
    // wrong colour, and the number of distinct colours in a picture equals the number of distinct
    // indices.
    for (unsigned i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 3), 0};
    }
    return palette;
}

TEST(BmpWriter, Rgb24RoundTripsWithPaddedRows) {
    TempDir dir;
    // The widths give different padding: 1 pixel is 3 bytes plus 1, 3 pixels are 9 plus 3, 127 are
    // 381 plus 3, and 6 are 18 plus 2. File names carry just the width, so widths must stay unique
    // within this list.
    for (const auto& [width, height] : {std::pair{1u, 1u}, {3u, 2u}, {127u, 64u}, {6u, 5u}}) {
        const auto rgb = TestRgb(width, height);
        const auto path = dir.File("rgb24_" + std::to_string(width) + ".bmp");
        ASSERT_EQ(1, ImgWriteBmp24(path.string().c_str(), rgb.data(), width, height));

        const auto bytes = FileBytes(path);
        const BmpFacts facts = Facts(bytes);
        // Rounds the row up to a multiple of four. For 3x2 pixels the stride is (9 + 3) / 4 * 4 =
        // 12 and the file must be 54 + 24 = 78 bytes.
        const uint32_t stride = (width * 3 + 3) / 4 * 4;
        EXPECT_EQ(bytes.size(), facts.fileSize);
        EXPECT_EQ(54u, facts.offset);
        EXPECT_EQ(40u, facts.header);
        EXPECT_EQ(width, facts.width);
        EXPECT_EQ(height, facts.height);  // positive: bottom-up
        EXPECT_EQ((24u << 16) | 1u, facts.planesBits);
        EXPECT_EQ(54u + stride * height, bytes.size());
        // The bottom-left pixel is stored first, as B, G, R.
        const uint8_t* bottomLeft = &rgb[size_t{height - 1} * width * 3];
        EXPECT_EQ(bottomLeft[2], bytes[54]);
        EXPECT_EQ(bottomLeft[0], bytes[56]);

        unsigned w = 0, h = 0;
        ImgHandle handle = ImgReadBmp(path.string().c_str(), &w, &h);
        ASSERT_EQ(IMG_ERR_NONE, ImgGetLastError());
        const Picture back = TakePicture(handle, w, h);
        // Compares every byte, so the rows turned over by the writer must be turned back by the
        // reader and no padding may leak into the pixels.
        EXPECT_EQ(rgb, back.rgb);
    }
}

TEST(BmpWriter, IndexedFilesHaveFullColourTables) {
    TempDir dir;
    const auto palette = TestPalette();
    struct Case {
        int bits, colours;
        unsigned width, height;
    };
    // Five pixels at 4 bits leave half a byte unused and need padding, while eight fill their four
    // bytes exactly. The 64x64 case has 4096 pixels, enough for the index pattern to reach all 256
    // palette entries.
    for (const Case c :
         {Case{8, 256, 5, 3}, Case{4, 16, 5, 3}, Case{4, 16, 8, 2}, Case{8, 256, 64, 64}}) {
        std::vector<uint8_t> indices(size_t{c.width} * c.height);
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<uint8_t>((i * 5) % c.colours);
        }
        const auto path =
            dir.File("indexed" + std::to_string(c.bits) + "_" + std::to_string(c.width) + ".bmp");
        ASSERT_EQ(1, ImgWriteBmpIndexed(path.string().c_str(), indices.data(), c.width, c.height,
                                        c.bits, c.colours, palette.data()))
            << ImgGetLastError();
        const auto bytes = FileBytes(path);
        const BmpFacts facts = Facts(bytes);
        // Rows are counted in bits and rounded up to 32. Five pixels at 4 bits: (20 + 31) / 32 = 1
        // word, 4 bytes. Five at 8 bits: (40 + 31) / 32 = 2 words, 8 bytes.
        const uint32_t stride = (c.width * c.bits + 31) / 32 * 4;
        EXPECT_EQ(static_cast<uint32_t>(c.colours), facts.colours);
        // The whole table is written even if few entries are used: 54 + 64 = 118 for 16 colours
        // and 54 + 1024 = 1078 for 256.
        EXPECT_EQ(54u + 4u * c.colours, facts.offset);
        EXPECT_EQ((static_cast<uint32_t>(c.bits) << 16) | 1u, facts.planesBits);
        EXPECT_EQ(0u, facts.compression);
        EXPECT_EQ(facts.offset + stride * c.height, bytes.size());
        // Colour table entries are B, G, R, 0.
        EXPECT_EQ(palette[1].blue, bytes[54 + 4]);
        EXPECT_EQ(palette[1].red, bytes[54 + 6]);

        unsigned w = 0, h = 0;
        ImgHandle handle = ImgReadBmp(path.string().c_str(), &w, &h);
        const Picture back = TakePicture(handle, w, h);
        // The loop below indexes into this vector, so a failed read must end the test here.
        ASSERT_FALSE(back.rgb.empty());
        for (size_t i = 0; i < indices.size(); ++i) {
            const ImgPaletteEntry& e = palette[indices[i]];
            ASSERT_EQ(e.red, back.rgb[3 * i]) << i;
            ASSERT_EQ(e.green, back.rgb[3 * i + 1]) << i;
            ASSERT_EQ(e.blue, back.rgb[3 * i + 2]) << i;
        }

        // An extra check by a foreign decoder where it is installed; the test is complete without
        // it. The distinct colours expected for the four cases are 15, 15, 16 and 256, because
        // stepping by 5 visits every index before repeating any.
        if (HaveTool("identify")) {
            // Width, height, depth per channel, distinct colours used.
            std::set<uint8_t> used(indices.begin(), indices.end());
            EXPECT_EQ(std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                          std::to_string(c.bits) + " " + std::to_string(used.size()),
                      RunTool("identify -format '%w %h %z %k' '" + path.string() + "'"));
        }
        if (HaveTool("file")) {
            // Looks for the dimensions anywhere in the description, so the surrounding wording of
            // the tool does not matter.
            EXPECT_NE(std::string::npos,
                      RunTool("file -b '" + path.string() + "'")
                          .find(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                                std::to_string(c.bits)));
        }
    }
}

TEST(BmpWriter, Rgb24IsReadByIdentify) {
    if (!HaveTool("identify")) GTEST_SKIP() << "ImageMagick's identify is not installed";
    TempDir dir;
    // Top-left is 0,0,0 while the bottom-left pixel, at y = 16, is 0,208,48. A file with its rows
    // upside down would therefore fail the colour check at the end.
    const auto rgb = TestRgb(33, 17);
    const auto path = dir.File("photo.bmp");
    ASSERT_EQ(1, ImgWriteBmp24(path.string().c_str(), rgb.data(), 33, 17));
    EXPECT_EQ("33 17 8 BMP3",
              RunTool("identify -format '%w %h %z %m' 'BMP3:" + path.string() + "'").substr(0, 12));
    // The top-left pixel as ImageMagick sees it.
    EXPECT_EQ("0,0,0", RunTool("convert '" + path.string() +
                               "' -format '%[fx:int(255*p{0,0}.r)],%[fx:int(255*p{0,0}.g)],"
                               "%[fx:int(255*p{0,0}.b)]' info:"));
}

TEST(BmpWriter, BadArgumentsAndFailuresLeaveNoFile) {
    TempDir dir;
    const auto palette = TestPalette();
    // Sixteen entries of 3 are valid indices for a 4x4 picture at either depth, so the refusals
    // below can come only from the argument under test. The same bytes also serve as RGB samples
    // further down, where 2x2 pixels need 12 of them.
    const std::vector<uint8_t> indices(16, 3);
    const auto path = dir.File("out.bmp");
    const std::string name = path.string();

    struct Combination {
        int bits, colours;
    };
    for (const Combination c : {Combination{8, 16}, {4, 256}, {1, 2}, {24, 256}, {8, 255}}) {
        EXPECT_EQ(0, ImgWriteBmpIndexed(name.c_str(), indices.data(), 4, 4, c.bits, c.colours,
                                        palette.data()));
        EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError()) << c.bits << "/" << c.colours;
    }
    EXPECT_EQ(0, ImgWriteBmpIndexed(name.c_str(), indices.data(), 4, 4, 8, 256, nullptr));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());
    EXPECT_EQ(0, ImgWriteBmp24(name.c_str(), nullptr, 4, 4));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());
    EXPECT_EQ(0, ImgWriteBmp24(name.c_str(), indices.data(), 0, 4));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());

    // An index a 4-bit file cannot hold is refused, and nothing is left behind.
    std::vector<uint8_t> tooBig(16, 2);
    // 16 is the first value that does not fit in four bits. It sits in the third row, so the
    // writer cannot reject the picture by looking at its first pixel or row alone.
    tooBig[9] = 16;
    EXPECT_EQ(0, ImgWriteBmpIndexed(name.c_str(), tooBig.data(), 4, 4, 4, 16, palette.data()));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());

    // A folder that does not exist.
    const std::string nowhere = dir.File("missing/out.bmp").string();
    EXPECT_EQ(0, ImgWriteBmp24(nowhere.c_str(), indices.data(), 2, 2));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());
    // Checked once at the end, this covers every failed call above: no output, no temporary file,
    // and no "missing" folder created on the way.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BmpWriter, CancelledWriteKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir.File("keep.bmp");
    { std::ofstream(path) << "old contents"; }
    const auto rgb = TestRgb(20, 40);
    // Lets the write begin and stops it as soon as done reaches 10, so the old file is at stake
    // when the cancellation arrives.
    ImgSetProgressCallback([](unsigned done, unsigned) { return done < 10 ? 1 : 0; });
    EXPECT_EQ(0, ImgWriteBmp24(path.string().c_str(), rgb.data(), 20, 40));
    EXPECT_EQ(IMG_ERR_CANCELLED, ImgGetLastError());
    // Removed at once, because it would also cancel later writes and reads in this process.
    ImgSetProgressCallback(nullptr);
    const auto bytes = FileBytes(path);
    EXPECT_EQ("old contents", std::string(bytes.begin(), bytes.end()));
    // The old content alone would not reveal a leftover temporary file. One directory entry means
    // that keep.bmp is all there is.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(1u, files);
}

}  // namespace
