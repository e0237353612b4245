// Test support for the BMP, PCX and WMF codecs: the corpus manifest, reference pictures decoded
// with libpng directly, taking pictures out of library handles, and golden outcome tables.
#pragma once

#include "imaging_library.h"

#include <gtest/gtest.h>
#include <png.h>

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

inline bool CorpusPresent() {
    return std::filesystem::exists(CorpusDir() / "MANIFEST.tsv");
}

#define SKIP_WITHOUT_CORPUS()                                                               \
    do {                                                                                    \
        if (!own_codec_test::CorpusPresent()) {                                             \
            GTEST_SKIP() << "test corpus not found at " << own_codec_test::CorpusDir()      \
                         << " (set KELVANE_CORPUS_DIR when configuring to run this test)";  \
        }                                                                                   \
    } while (0)

struct ManifestRow {
    std::string path;  // relative to the corpus folder
    std::string expect;
    std::string note;
    std::string reference_for;
};

// Rows whose path starts with `prefix` and whose expectation is valid, questionable or broken.
inline std::vector<ManifestRow> TestFiles(const std::string& prefix) {
    std::vector<ManifestRow> rows;
    std::ifstream in(CorpusDir() / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        cells.resize(7);
        if (cells[0].rfind(prefix, 0) != 0) continue;
        if (cells[1] != "valid" && cells[1] != "questionable" && cells[1] != "broken") continue;
        rows.push_back({cells[0], cells[1], cells[2], cells[6]});
    }
    return rows;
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
    Picture picture;
    if (handle == nullptr) return picture;
    picture.width = width;
    picture.height = height;
    const auto* bytes = static_cast<const uint8_t*>(ImgHandleLock(handle));
    picture.rgb.assign(bytes, bytes + size_t{width} * height * 3);
    ImgHandleUnlock(handle);
    ImgHandleFree(handle);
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

// "ok WxH" or "error N": how a reader treated a file, for the golden tables.
inline std::string Outcome(const Picture& picture, int error) {
    if (!picture.rgb.empty()) {
        return "ok " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    }
    return "error " + std::to_string(error);
}

// The golden table tests/imgdll/data/<name>: "path<TAB>outcome" lines, '#' comments.
inline std::map<std::string, std::string> ReadGolden(const std::string& name) {
    std::map<std::string, std::string> table;
    std::ifstream in(std::filesystem::path(KELVANE_TEST_SOURCE_DIR) / "data" / name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        table[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return table;
}

// A file under the test's own temporary folder, removed with the folder.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "imgdll-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path File(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace own_codec_test
