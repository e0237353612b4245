// ImgReadPcx: the file is read into memory (bounded) and decoded by the in-memory decoder.
#include "bmp/file_bytes.h"
#include "library_state.h"
#include "pcx/pcx_decoder.h"

#include <vector>

namespace {
// Every valid picture within IMG_MAX_PIXELS: four planes at the worst RLE expansion (two bytes
// per byte), plus header and palette.
constexpr size_t kMaxPcxFileBytes = size_t{IMG_MAX_PIXELS} * 8 + (size_t{1} << 20);
}  // namespace

extern "C" ImgHandle ImgReadPcx(const char* file, unsigned* width, unsigned* height) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    FileBytes bytes;
    if (const int code = ReadFileBytes(file, kMaxPcxFileBytes, bytes); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    bmp::RgbImage image;
    if (const int code = pcx::DecodePcx(bytes, image, true); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    *width = image.width;
    *height = image.height;
    Succeed();
    return image.pixels.release();
}
