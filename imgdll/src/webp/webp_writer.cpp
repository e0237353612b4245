// ImgEncodeWebp and ImgWriteWebp: argument checks, quality clamping, the encoding to memory and
// the writer's safe replacement of the target file with those bytes.
#include "codec_io/encoded_picture.h"
#include "library_state.h"
#include "webp/webp_encode_glue.h"

#include <algorithm>
#include <vector>

extern "C" ImgHandle ImgEncodeWebp(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                   const ImgPictureInfo* info) {
    using namespace imgdll;
    if (rgb == nullptr || width == 0 || height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    // The largest side a WebP file holds (WEBP_MAX_DIMENSION).
    if (width > 16383 || height > 16383) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    if (!PixelBytes(width, height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    if (info != nullptr && info->exif == nullptr && info->exif_size != 0) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // A RIFF chunk's size is 32 bits.
    if (info != nullptr && info->exif_size > 0xFFFFFFF0u) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    const std::span<const uint8_t> exif = info != nullptr && info->exif != nullptr
                                              ? std::span(info->exif, info->exif_size)
                                              : std::span<const uint8_t>();

    // libwebp reports progress in per cent.
    return EncodeBytesToMemory(100, [&](ProgressTicker& ticker, std::vector<uint8_t>& bytes) {
        return webp::EncodeWebp(rgb, width, height, std::clamp(quality, 0, 100), exif, ticker,
                                bytes);
    });
}

extern "C" int ImgWriteWebp(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, const ImgPictureInfo* info) {
    if (file == nullptr) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    return imgdll::WriteEncoded(file, ImgEncodeWebp(rgb, width, height, quality, info));
}
