// libFuzzer target: PCX files through the in-memory decoder ImgReadPcx uses, then again reduced
// as ImgReadPcxReduced reads them, for a small long side taken from the input's size.
#include "pcx/pcx_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imgdll::RgbImage image;
    imgdll::pcx::DecodePcx(std::span<const uint8_t>(data, size), image, true);
    imgdll::RgbImage reduced;
    imgdll::pcx::DecodePcx(std::span<const uint8_t>(data, size), reduced, true,
                           1 + static_cast<unsigned>(size % 61));
    return 0;
}
