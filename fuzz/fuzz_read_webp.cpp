// libFuzzer target: WebP files through ImgReadWebp's byte entry point (libwebp glue, size limits),
// then again reduced as ImgReadWebpReduced reads them, for a small long side taken from the
// input's size.
#include "webp/webp_reader.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> file(data, size);
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::webp::ReadWebpBytes(file, &width, &height, UINT_MAX));
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::webp::ReadWebpBytes(file, &width, &height, minLongSide));
    return 0;
}
