// libFuzzer target: BMP files through the in-memory decoder ImgReadBmp uses, and the same bytes
// as a packed DIB (as metafiles and resources hand them over).
#include "bmp/bmp_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    imgdll::RgbImage image;
    imgdll::bmp::DecodeBmpFile(bytes, image, true);
    imgdll::RgbImage dib;
    if (size > 14) imgdll::bmp::DecodePackedDib(bytes.subspan(14), dib);
    return 0;
}
