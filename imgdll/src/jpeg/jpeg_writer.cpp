// ImgEncodeJpeg, ImgWriteJpeg and ImgWriteJpegWithInfo: argument checks, quality clamping, the
// encoding to memory, and the writers' safe replacement of the target file with those bytes.
#include "codec_io/encoded_picture.h"
#include "jpeg/jpeg_encode_glue.h"
#include "library_state.h"
#include "picture_info/exif_to_write.h"

#include <algorithm>

namespace imgdll::jpeg {
namespace {

// Returns the encoded file as a handle, or null with the error code set when an argument is
// refused. The arguments are checked before any encoding starts.
ImgHandle EncodeJpegToMemory(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                             int progressive, const ImgPictureInfo* info) {
    if (rgb == nullptr || width == 0 || height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    // The largest side libjpeg writes (JPEG_MAX_DIMENSION).
    if (width > 65500 || height > 65500) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    // The side limit alone does not bound the product: 65500 x 65500 x 3 is about 12.9 billion
    // bytes.
    if (!PixelBytes(width, height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    const auto exif = picture_info::ExifToWrite(info);
    if (!exif) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);

    // A quality outside the range is clamped, not refused: 150 encodes as 100 and -5 as 1.
    JpegEncodeOptions options;
    // libjpeg's quality scale starts at 1; 0 means the same, the lowest quality.
    options.quality = std::clamp(quality, 1, 100);
    options.progressive = progressive != 0;
    // Only a view: `exif` above must stay alive until EncodeToMemory returns.
    options.exif = *exif;

    return EncodeToMemory(height, [&](std::FILE* stream, ProgressTicker& ticker) -> int {
        return EncodeJpeg(stream, rgb, width, height, options, ProgressThrough(ticker));
    });
}

int WriteJpeg(const char* file, const uint8_t* rgb, unsigned width, unsigned height, int quality,
              int progressive, const ImgPictureInfo* info) {
    if (file == nullptr) return Fail(IMG_ERR_BAD_PARAM);
    // The encoding runs to its end before WriteEncoded is entered, so the target is not touched
    // while it can still fail; after a failure WriteEncoded is given a null handle.
    return WriteEncoded(file, EncodeJpegToMemory(rgb, width, height, quality, progressive, info));
}

}  // namespace
}  // namespace imgdll::jpeg

extern "C" ImgHandle ImgEncodeJpeg(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                   int progressive, const ImgPictureInfo* info) {
    return imgdll::jpeg::EncodeJpegToMemory(rgb, width, height, quality, progressive, info);
}

// The unnamed int before `progressive` is ignored, whatever its value. No picture information is
// passed on.
extern "C" int ImgWriteJpeg(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, int /*reserved*/, int progressive) {
    return imgdll::jpeg::WriteJpeg(file, rgb, width, height, quality, progressive, nullptr);
}

// Differs from ImgWriteJpeg in handing `info` on, from which ExifToWrite makes the EXIF block;
// information it rejects gives IMG_ERR_BAD_PARAM.
extern "C" int ImgWriteJpegWithInfo(const char* file, const uint8_t* rgb, unsigned width,
                                    unsigned height, int quality, int progressive,
                                    const ImgPictureInfo* info) {
    return imgdll::jpeg::WriteJpeg(file, rgb, width, height, quality, progressive, info);
}
