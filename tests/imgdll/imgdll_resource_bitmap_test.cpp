// ImgLoadBitmapResource, ImgBitmapToRgb and ImgDeleteBitmap over a module table holding a BMP
// file, a packed DIB and a PNG (made here with libpng), and the failures.
#include "own_codec_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>

namespace {

using namespace own_codec_test;

// A 2x2 24-bit picture: top row red, green; bottom row blue, white.
const std::array<uint8_t, 12> kPixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// A packed DIB is the 40-byte info header with the pixel rows right behind it and no file header.
// The little-endian fields set here are header size 40, width 2, height 2, one plane and 24 bits.
// The positive height is what makes the rows bottom-up.
std::vector<uint8_t> PackedDib() {
    std::vector<uint8_t> dib = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    // The remaining header fields are zero, which means uncompressed with no palette, and the rows
    // must begin exactly at offset 40.
    dib.resize(40, 0);
    // Bottom-up rows of 2 pixels, B G R, padded to 8 bytes.
    dib.insert(dib.end(), {255, 0, 0, 255, 255, 255, 0, 0});  // blue, white
    dib.insert(dib.end(), {0, 0, 255, 0, 255, 0, 0, 0});      // red, green
    return dib;
}

std::vector<uint8_t> BmpFile() {
    // The 14-byte file header gives the pixel offset at byte 10: 14 + 40 = 54. The file size field
    // at byte 2 stays 0, so loading must succeed without it.
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    const auto dib = PackedDib();
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

std::vector<uint8_t> PngFile() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. A row stride of 0 means tightly
    // packed rows, here 6 bytes each.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, kPixels.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, bytes.data(), &size, 0, kPixels.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so any spare tail is dropped.
    bytes.resize(size);
    return bytes;
}

class BitmapResources : public ::testing::Test {
protected:
    // The table below holds raw pointers into these vectors, and members are initialised in
    // declaration order. The vectors must therefore stay declared before m_table, and m_table
    // before m_module, and none may be resized afterwards.
    std::vector<uint8_t> m_bmp = BmpFile(), m_dib = PackedDib(), m_png = PngFile();
    std::vector<uint8_t> m_garbage = std::vector<uint8_t>(64, 0x5A);
    std::array<ImgResource, 4> m_table = {{{101, m_bmp.data(), m_bmp.size()},
                                           {102, m_dib.data(), m_dib.size()},
                                           {103, m_png.data(), m_png.size()},
                                           {104, m_garbage.data(), m_garbage.size()}}};
    ImgModule m_module{m_table.data(), m_table.size()};
};

TEST_F(BitmapResources, EachKindOfResourceGivesItsPixels) {
    for (const int id : {101, 102, 103}) {
        ImgBitmapHandle bitmap = ImgLoadBitmapResource(&m_module, id, nullptr);
        ASSERT_NE(nullptr, bitmap) << id << " code " << ImgGetLastError();
        unsigned w = 0, h = 0;
        ImgHandle first = ImgBitmapToRgb(bitmap, &w, &h, nullptr);
        ASSERT_NE(nullptr, first);
        const Picture picture = TakePicture(first, w, h);
        EXPECT_EQ(2u, picture.width) << id;
        EXPECT_EQ(2u, picture.height) << id;
        EXPECT_EQ(std::vector<uint8_t>(kPixels.begin(), kPixels.end()), picture.rgb) << id;
        // The bitmap keeps its pixels: a second block is independent of the first.
        ImgHandle second = ImgBitmapToRgb(bitmap, &w, &h, nullptr);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(picture.rgb, TakePicture(second, w, h).rgb);
        ImgDeleteBitmap(bitmap);
    }
}

TEST_F(BitmapResources, UnknownIdsBadBytesAndBadArgumentsFail) {
    EXPECT_EQ(nullptr, ImgLoadBitmapResource(&m_module, 999, nullptr));
    EXPECT_EQ(IMG_ERR_RESOURCE, ImgGetLastError());
    // Id 104 is in the table, so the lookup succeeds and the error comes from the bytes
    // themselves, unlike the unknown id above.
    EXPECT_EQ(nullptr, ImgLoadBitmapResource(&m_module, 104, nullptr));
    EXPECT_EQ(IMG_ERR_BAD_BMP, ImgGetLastError());
    EXPECT_EQ(nullptr, ImgLoadBitmapResource(nullptr, 101, nullptr));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());
    // A null table with a count of 0 is an empty module, not a bad argument, so the code is the
    // one for a missing id.
    const ImgModule empty{nullptr, 0};
    EXPECT_EQ(nullptr, ImgLoadBitmapResource(&empty, 101, nullptr));
    EXPECT_EQ(IMG_ERR_RESOURCE, ImgGetLastError());

    // A PNG cut in half.
    std::vector<uint8_t> half(m_png.begin(), m_png.begin() + m_png.size() / 2);
    // Half the file still holds the 8-byte PNG signature, so the failure is a read error and not
    // the bad BMP code that the garbage gives.
    const ImgResource cut{7, half.data(), half.size()};
    const ImgModule cutModule{&cut, 1};
    EXPECT_EQ(nullptr, ImgLoadBitmapResource(&cutModule, 7, nullptr));
    EXPECT_EQ(IMG_ERR_FILE_READ, ImgGetLastError());

    unsigned w = 0, h = 0;
    EXPECT_EQ(nullptr, ImgBitmapToRgb(nullptr, &w, &h, nullptr));
    EXPECT_EQ(IMG_ERR_BAD_PARAM, ImgGetLastError());
    ImgDeleteBitmap(nullptr);  // does nothing
}

}  // namespace
