// ImgWriteWebp: argument checks, quality clamping and the safe replacement of the target file.
#include "codec_io/replace_with_progress.h"
#include "library_state.h"
#include "webp/webp_encode_glue.h"

#include <algorithm>
#include <vector>

extern "C" int ImgWriteWebp(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, const ImgPictureInfo* info) {
    using namespace imgdll;
    if (file == nullptr || rgb == nullptr || width == 0 || height == 0) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    // The largest side a WebP file holds (WEBP_MAX_DIMENSION).
    if (width > 16383 || height > 16383) return Fail(IMG_ERR_BAD_PARAM);
    if (!PixelBytes(width, height)) return Fail(IMG_ERR_NO_MEMORY);
    if (info != nullptr && info->exif == nullptr && info->exif_size != 0) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    // A RIFF chunk's size is 32 bits.
    if (info != nullptr && info->exif_size > 0xFFFFFFF0u) return Fail(IMG_ERR_BAD_PARAM);
    const std::span<const uint8_t> exif = info != nullptr && info->exif != nullptr
                                              ? std::span(info->exif, info->exif_size)
                                              : std::span<const uint8_t>();

    // libwebp reports progress in per cent.
    return ReplaceWithProgress(file, 100, [&](std::FILE* stream, ProgressTicker& ticker) -> int {
        std::vector<uint8_t> bytes;
        if (const int code = webp::EncodeWebp(rgb, width, height, std::clamp(quality, 0, 100), exif,
                                              ticker, bytes);
            code != IMG_ERR_NONE) {
            return code;
        }
        return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()
                   ? IMG_ERR_NONE
                   : IMG_ERR_FILE_WRITE;
    });
}
