// ImgReadPcx and ImgReadPcxReduced: the file is mapped (bounded) and decoded from its bytes by
// the in-memory decoder, which hands back the pages it has passed.
#include "codec_io/in_memory_reader.h"
#include "pcx/pcx_decoder.h"

#include <climits>

namespace {
// Every valid picture within IMG_MAX_PIXELS: four planes at the worst RLE expansion (two bytes
// per byte), plus header and palette.
constexpr size_t kMaxPcxFileBytes = size_t{IMG_MAX_PIXELS} * 8 + (size_t{1} << 20);
}  // namespace

extern "C" ImgHandle ImgReadPcx(const char* file, unsigned* width, unsigned* height) {
    return imgdll::ReadDecodedFile(file, width, height, kMaxPcxFileBytes, imgdll::pcx::DecodePcx,
                                   UINT_MAX);
}

extern "C" ImgHandle ImgReadPcxReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned minLongSide) {
    return imgdll::ReadDecodedFile(file, width, height, kMaxPcxFileBytes, imgdll::pcx::DecodePcx,
                                   minLongSide);
}
