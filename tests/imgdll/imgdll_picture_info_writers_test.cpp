// The writers that carry picture information: JPEG (APP1) and PNG (eXIf, and sRGB on every PNG).
#include "codec_test_support.h"
#include "jpeg_test_support.h"
#include "picture_info/exif_filter.h"
#include "picture_info_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using codec_test::ScratchDir;
namespace fs = codec_test::fs;

// Checks what the JPEG and PNG writers do with picture information: carry an acceptable block
// unchanged, write none when given none, and refuse blocks that do not fit. A table of writer
// functions with one signature lets the same tests run on every form. Written files are read back
// through the library's own reader, while the PNG test also walks the chunks itself to check their
// order and data. The blocks come from the filter, as the reader filters what it finds and would
// otherwise return something else.
std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chunks of a PNG file in order, type and data.
std::vector<std::pair<std::string, std::vector<uint8_t>>> PngChunks(const fs::path& file) {
    const std::vector<uint8_t> bytes = FileBytes(file);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
    // Skips the eight-byte signature.
    size_t pos = 8;
    // A chunk takes at least 12 bytes: length, type and checksum of 4 each. An IHDR with 13 bytes
    // of data thus moves pos from 8 to 8 + 12 + 13 = 33.
    while (pos + 12 <= bytes.size()) {
        const size_t length = size_t{bytes[pos]} << 24 | size_t{bytes[pos + 1]} << 16 |
                              size_t{bytes[pos + 2]} << 8 | bytes[pos + 3];
        // Written as a subtraction, which the loop condition keeps from going below zero, so a
        // huge length cannot overflow a sum. A chunk that runs past the end stops the walk, and
        // the chunks before it are returned.
        if (length > bytes.size() - pos - 12) break;
        chunks.emplace_back(
            std::string(bytes.begin() + pos + 4, bytes.begin() + pos + 8),
            std::vector<uint8_t>(bytes.begin() + pos + 8, bytes.begin() + pos + 8 + length));
        pos += 12 + length;
    }
    return chunks;
}

std::vector<uint8_t> ReadInfoBlock(const fs::path& file) {
    const imgdll::OwnedHandle handle(ImgReadPictureInfo(file.string().c_str()));
    // Null covers both a file without information and a failed read; callers who need to know
    // which look at ImgGetLastError afterwards.
    if (!handle) return {};
    const imgdll::HandleLock bytes = handle.Lock();
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> KeptPhotoInfo() {
    std::vector<uint8_t> kept;
    // The result code is not looked at here, so a failure would show as an empty block.
    imgdll::picture_info::KeepAllowedEntries(picture_info_test::PhotoExif(EXIF_BYTE_ORDER_INTEL),
                                             kept);
    return kept;
}

constexpr unsigned kWidth = 9;
constexpr unsigned kHeight = 7;

// One writer with information, as the programs call it.
struct WriterCase {
    const char* name;
    int (*write)(const char* file, const ImgPictureInfo* info);
};

const std::vector<uint8_t>& Rgb() {
    // Built on the first call and kept for the whole run, so the pointers the writers get from it
    // stay valid.
    static const std::vector<uint8_t> kRgb = [] {
        std::vector<uint8_t> pixels(kWidth * kHeight * 3);
        // The values wrap at 256: index 36 gives 252 and index 37 gives 259 - 256 = 3.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
        return pixels;
    }();
    return kRgb;
}

int WritePng8(const char* file, const ImgPictureInfo* info) {
    // Every index must be below the palette's two entries; 1 selects the second colour.
    const std::vector<uint8_t> indices(kWidth * kHeight, 1);
    const ImgPaletteEntry palette[2] = {{0, 0, 0, 0}, {200, 100, 50, 0}};
    return ImgWritePng8WithInfo(file, indices.data(), kWidth, kHeight, 2, palette, info);
}

const WriterCase kWriters[] = {
    {"jpeg",
     [](const char* file, const ImgPictureInfo* info) {
         return ImgWriteJpegWithInfo(file, Rgb().data(), kWidth, kHeight, 90, 0, info);
     }},
    {"jpeg_progressive",
     [](const char* file, const ImgPictureInfo* info) {
         return ImgWriteJpegWithInfo(file, Rgb().data(), kWidth, kHeight, 90, 1, info);
     }},
    {"png24",
     [](const char* file, const ImgPictureInfo* info) {
         return ImgWritePng24WithInfo(file, Rgb().data(), kWidth, kHeight, info);
     }},
    {"png8", WritePng8},
};

class InfoWriters : public testing::TestWithParam<WriterCase> {};

TEST_P(InfoWriters, CarryTheBlockAsGiven) {
    ScratchDir dir;
    const std::vector<uint8_t> kept = KeptPhotoInfo();
    ASSERT_FALSE(kept.empty());
    // Holds just a pointer and a size, so kept must outlive it.
    const ImgPictureInfo info{kept.data(), kept.size()};
    const fs::path file = dir.File("with_info");
    ASSERT_EQ(GetParam().write(file.string().c_str(), &info), 1) << ImgGetLastError();
    // The reader filters the block once more. Equality still holds because filtering an already
    // kept block changes nothing.
    EXPECT_EQ(ReadInfoBlock(file), kept);

    // Without information (null, or empty), nothing is carried.
    const ImgPictureInfo empty{nullptr, 0};
    // The cast gives both list elements the same pointer type; with a bare nullptr the list's type
    // could not be deduced.
    for (const ImgPictureInfo* none : {static_cast<const ImgPictureInfo*>(nullptr), &empty}) {
        const fs::path plain = dir.File("plain");
        ASSERT_EQ(GetParam().write(plain.string().c_str(), none), 1);
        EXPECT_TRUE(ReadInfoBlock(plain).empty());
        // This is the code left by the read just above, showing that the empty result means no
        // information and not a failed read.
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
    }
}

TEST_P(InfoWriters, RefuseBlocksNoFileCanCarry) {
    ScratchDir dir;
    // Starts with the JPEG prefix instead of the TIFF header. Callers pass the bare block.
    const std::vector<uint8_t> notTiff = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    std::vector<uint8_t> tooLarge = KeptPhotoInfo();
    // One byte too many for APP1: its 16-bit length reaches 65535 and includes its own 2 bytes and
    // the 6 of "Exif\0\0", leaving 65527. The PNG writers keep to the same limit. The start of the
    // block stays valid, so size is the sole reason to refuse it.
    tooLarge.resize(65528, 0);
    // The last entry has a size but no data, unlike the pair of null and 0, which means no
    // information.
    const std::vector<ImgPictureInfo> refused = {
        {notTiff.data(), notTiff.size()},
        {tooLarge.data(), tooLarge.size()},
        {nullptr, 12},
    };
    for (const ImgPictureInfo& info : refused) {
        EXPECT_EQ(GetParam().write(dir.File("refused").string().c_str(), &info), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        // A refused call must leave no file behind, not even an empty one.
        EXPECT_TRUE(dir.Entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, InfoWriters, testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// Every PNG the library writes says it is sRGB (perceptual), before its pixels; the EXIF chunk
// holds the block as it is.
TEST(PngWriters, MarkEveryFileAsSrgb) {
    ScratchDir dir;
    const std::vector<uint8_t> kept = KeptPhotoInfo();
    const ImgPictureInfo info{kept.data(), kept.size()};
    const std::vector<uint8_t> indices(kWidth * kHeight, 0);
    const ImgPaletteEntry palette[1] = {{1, 2, 3, 0}};
    // The files are written while this map is being filled. Its keys are also the file names,
    // which the loop below uses to find them again.
    const std::map<std::string, int> written = {
        {"png24",
         ImgWritePng24(dir.File("png24").string().c_str(), Rgb().data(), kWidth, kHeight, 0, 0)},
        {"png8", ImgWritePng8(dir.File("png8").string().c_str(), indices.data(), kWidth, kHeight, 1,
                              palette, 0, 0)},
        {"png24_info", ImgWritePng24WithInfo(dir.File("png24_info").string().c_str(), Rgb().data(),
                                             kWidth, kHeight, &info)},
    };
    for (const auto& [name, result] : written) {
        ASSERT_EQ(result, 1) << name;
        const auto chunks = PngChunks(dir.File(name));
        std::vector<std::string> order;
        order.reserve(chunks.size());
        for (const auto& chunk : chunks) order.push_back(chunk.first);
        // order runs parallel to chunks, so a position found here also indexes the chunk's data.
        const auto srgb = std::find(order.begin(), order.end(), "sRGB");
        ASSERT_NE(srgb, order.end()) << name;
        EXPECT_LT(srgb - order.begin(),
                  std::find(order.begin(), order.end(), "IDAT") - order.begin());
        // One byte, the rendering intent, where 0 stands for perceptual.
        EXPECT_EQ(chunks[srgb - order.begin()].second, std::vector<uint8_t>{0}) << name;
        const auto exif = std::find(order.begin(), order.end(), "eXIf");
        if (name == "png24_info") {
            ASSERT_NE(exif, order.end());
            // In PNG the block stands without the "Exif\0\0" prefix that JPEG needs, so the
            // chunk's data equals it exactly.
            EXPECT_EQ(chunks[exif - order.begin()].second, kept);
            // Once, before the image data: the format allows no second eXIf.
            EXPECT_EQ(std::count(order.begin(), order.end(), "eXIf"), 1);
            EXPECT_LT(exif - order.begin(),
                      std::find(order.begin(), order.end(), "IDAT") - order.begin());
        } else {
            EXPECT_EQ(exif, order.end()) << name;
        }
    }
}

}  // namespace
