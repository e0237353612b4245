// ImgReadBmp: the file is read into memory (bounded) and decoded by the in-memory decoder.
#include "bmp/bmp_decoder.h"
#include "bmp/file_bytes.h"
#include "library_state.h"

#include <vector>

namespace {
// The largest BMP that can describe a picture within IMG_MAX_PIXELS: 32 bits per pixel plus
// generous room for headers, colour table and gaps. Bytes beyond it are never needed.
constexpr size_t kMaxBmpFileBytes = size_t{IMG_MAX_PIXELS} * 4 + (size_t{1} << 24);
}  // namespace

extern "C" ImgHandle ImgReadBmp(const char* file, unsigned* width, unsigned* height) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    FileBytes bytes;
    if (const int code = ReadFileBytes(file, kMaxBmpFileBytes, bytes); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    bmp::RgbImage image;
    if (const int code = bmp::DecodeBmpFile(bytes, image, true); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    *width = image.width;
    *height = image.height;
    Succeed();
    return image.pixels.release();
}
