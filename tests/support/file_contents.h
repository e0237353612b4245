// What a test reads back from the files a program or the library wrote.
#pragma once

#include "imaging_library.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace test_support {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size of a JPEG file as the library reads it; {0, 0} when it cannot be read.
inline std::pair<unsigned, unsigned> JpegSize(const std::filesystem::path& path) {
    unsigned w = 0;
    unsigned h = 0;
    ImgHandle handle = ImgReadJpeg(path.c_str(), &w, &h);
    if (handle == nullptr) return {0, 0};
    ImgHandleFree(handle);
    return {w, h};
}

}  // namespace test_support
