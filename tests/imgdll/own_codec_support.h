// Test support for the BMP, PCX and WMF codecs: reference pictures decoded with libpng directly,
// taking pictures out of library handles, temporary folders. The corpus walk, manifest and
// golden tables are those of codec_test_support.h.
#pragma once

#include "bmp/bmp_decoder.h"
#include "codec_test_support.h"
#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace own_codec_test {

inline std::filesystem::path CorpusDir() { return KELVANE_CORPUS_DIR; }

inline bool CorpusPresent() { return std::filesystem::exists(CorpusDir() / "MANIFEST.tsv"); }

#define SKIP_WITHOUT_CORPUS()                                                              \
    do {                                                                                   \
        if (!own_codec_test::CorpusPresent()) {                                            \
            GTEST_SKIP() << "test corpus not found at " << own_codec_test::CorpusDir()     \
                         << " (set KELVANE_CORPUS_DIR when configuring to run this test)"; \
        }                                                                                  \
    } while (0)

using codec_test::ManifestRow;

// The manifest's input rows (valid, questionable, broken) whose path starts with `prefix`.
inline std::vector<ManifestRow> TestFiles(const std::string& prefix) {
    return codec_test::ManifestInputs(CorpusDir(), prefix);
}

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;
    uint8_t* At(unsigned x, unsigned y) { return &rgb[(size_t{y} * width + x) * 3]; }
    const uint8_t* At(unsigned x, unsigned y) const { return &rgb[(size_t{y} * width + x) * 3]; }
};

// Copies the pixels out of a reader's handle and frees it.
inline Picture TakePicture(ImgHandle handle, unsigned width, unsigned height) {
    const imgdll::OwnedHandle owned(handle);
    const imgdll::HandleLock bytes = owned.Lock();
    const size_t size = size_t{width} * height * 3;
    if (!bytes || bytes.size() < size) return {};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(bytes.data(), bytes.data() + size);
    return picture;
}

// A PNG decoded by libpng itself (16-bit samples scaled to 8 bits as stored, without gamma
// conversion), alpha blended over white.
inline Picture ReadPngDirectly(const std::filesystem::path& path) {
    Picture picture;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> rgba;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return Picture{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_scale_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const unsigned width = png_get_image_width(png, info);
    const unsigned height = png_get_image_height(png, info);
    rgba.resize(size_t{width} * height * 4);
    std::vector<png_bytep> rows(height);
    for (unsigned y = 0; y < height; ++y) rows[y] = rgba.data() + size_t{y} * width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t{width} * height * 3);
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        const unsigned alpha = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c) {
            picture.rgb[3 * i + c] =
                static_cast<uint8_t>((rgba[4 * i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return picture;
}

// Largest difference of any channel between two pictures of the same size.
inline int MaxChannelDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        worst = std::max(worst, std::abs(int{a.rgb[i]} - int{b.rgb[i]}));
    }
    return worst;
}

// The picture an internal decoder produced, or an empty one when it failed with `error`.
inline Picture PictureOf(const imgdll::RgbImage& image, int error) {
    if (error != IMG_ERR_NONE) return {};
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    const uint8_t* p = image.pixels->bytes.get();
    picture.rgb.assign(p, p + size_t{image.width} * image.height * 3);
    return picture;
}

using Pixel = std::array<uint8_t, 3>;
inline Pixel At(const Picture& p, unsigned x, unsigned y) {
    const uint8_t* c = p.At(x, y);
    return {c[0], c[1], c[2]};
}

// A decoded picture as a Picture.
inline Picture AsPicture(const codec_test::Decoded& decoded) {
    return Picture{decoded.width, decoded.height, decoded.rgb};
}

// A file under the test's own temporary folder, removed with the folder.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "imgdll-test-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path File(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace own_codec_test
