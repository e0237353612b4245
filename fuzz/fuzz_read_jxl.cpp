// libFuzzer target: JPEG XL files through ImgReadJxl's stream entry point (libjxl's events, size
// limits, the chunked input), then again reduced as ImgReadJxlReduced reads them, for a small
// long side taken from the input's size. The input is read through a memory stream, as the
// reader reads a file.
#include "jxl/jxl_reader.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::jxl::ReadJxlStream(stream, &width, &height, UINT_MAX));
    std::rewind(stream);
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::jxl::ReadJxlStream(stream, &width, &height, minLongSide));
    std::fclose(stream);
    return 0;
}
