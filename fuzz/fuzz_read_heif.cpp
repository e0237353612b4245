// libFuzzer target: HEIF and AVIF files through ImgReadHeif's stream entry point (libheif with
// its HEVC and AV1 decoders, the size checks, deep samples and alpha), then again reduced as
// ImgReadHeifReduced reads them, for a small long side taken from the input's size. The input is
// read through a memory stream, as the reader reads a file.
#include "heif/heif_reader.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::heif::ReadHeifStreamReduced(stream, &width, &height, UINT_MAX));
    std::rewind(stream);
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::heif::ReadHeifStreamReduced(stream, &width, &height, minLongSide));
    std::fclose(stream);
    return 0;
}
