// libFuzzer target: PNG files through ImgReadPng's stream entry point (libpng glue, allocation
// limits), then again reduced as ImgReadPngReduced reads them, for a small long side taken from
// the input's size. The input is read through a memory stream, as the reader reads a file.
#include "png/png_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::png::ReadPngStream(stream, &width, &height));
    std::rewind(stream);
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::png::ReadPngStreamReduced(stream, &width, &height, minLongSide));
    std::fclose(stream);
    return 0;
}
