// libFuzzer target: BMP files through the in-memory decoder ImgReadBmp uses, again reduced as
// ImgReadBmpReduced reads them (for a small long side taken from the input's size), and the
// same bytes as a packed DIB (as metafiles and resources hand them over).
#include "bmp/bmp_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    imgdll::RgbImage image;
    imgdll::bmp::DecodeBmpFile(bytes, image, true);
    imgdll::RgbImage reduced;
    imgdll::bmp::DecodeBmpFile(bytes, reduced, true, 1 + static_cast<unsigned>(size % 61));
    imgdll::RgbImage dib;
    if (size > 14) imgdll::bmp::DecodePackedDib(bytes.subspan(14), dib);
    return 0;
}
