// ImgReadBmp and ImgReadBmpReduced: the file is mapped (bounded) and decoded from its bytes by
// the in-memory decoder, which hands back the pages it has passed.
#include "bmp/bmp_decoder.h"
#include "codec_io/in_memory_reader.h"

#include <climits>

namespace {
// The largest BMP that can describe a picture within IMG_MAX_PIXELS: 32 bits per pixel plus
// generous room for headers, colour table and gaps. Bytes beyond it are never needed.
constexpr size_t kMaxBmpFileBytes = size_t{IMG_MAX_PIXELS} * 4 + (size_t{1} << 24);
}  // namespace

extern "C" ImgHandle ImgReadBmp(const char* file, unsigned* width, unsigned* height) {
    return imgdll::ReadDecodedFile(file, width, height, kMaxBmpFileBytes,
                                   imgdll::bmp::DecodeBmpFile, UINT_MAX);
}

extern "C" ImgHandle ImgReadBmpReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned minLongSide) {
    return imgdll::ReadDecodedFile(file, width, height, kMaxBmpFileBytes,
                                   imgdll::bmp::DecodeBmpFile, minLongSide);
}
