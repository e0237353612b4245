// libFuzzer target: PCX files through the in-memory decoder ImgReadPcx uses.
#include "pcx/pcx_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imgdll::RgbImage image;
    imgdll::pcx::DecodePcx(std::span<const uint8_t>(data, size), image, true);
    return 0;
}
