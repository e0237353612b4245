// ImgEncodeAvif and ImgWriteAvif: argument checks, the quality and speed chosen for AVIF, the
// encoding to memory and the writer's safe replacement of the target file with those bytes.
#include "heif/avif_writer.h"

#include "codec_io/encoded_picture.h"
#include "codec_io/row_progress.h"
#include "codec_io/with_progress.h"
#include "heif/avif_encode_glue.h"
#include "library_state.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace imgdll::heif {
namespace {

// aom's speed 8 keeps a 1024 x 768 save well under a second on two cores; below it the file
// shrinks by a few per cent for several times the time.
constexpr int kAvifSpeed = 8;

}  // namespace

int AvifQualityFor(int jpegQuality) {
    // (JPEG quality, AVIF quality) pairs that give the same PSNR on a 1024 x 683 photo-like
    // picture, joined by straight lines: the AVIF file is then a half to a third of the JPEG's
    // size. 100 stays short of libheif's 100, which would be near-lossless and huge.
    constexpr std::array<std::pair<int, int>, 7> kPoints{
        {{0, 0}, {20, 28}, {50, 53}, {75, 70}, {90, 84}, {95, 90}, {100, 95}}};
    const int q = std::clamp(jpegQuality, 0, 100);
    for (size_t i = 1; i < kPoints.size(); ++i) {
        const auto [x0, y0] = kPoints[i - 1];
        const auto [x1, y1] = kPoints[i];
        if (q <= x1) return y0 + ((q - x0) * (y1 - y0) + (x1 - x0) / 2) / (x1 - x0);
    }
    return kPoints.back().second;
}

ImgHandle EncodeAvifToMemory(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                             const ImgPictureInfo* info) {
    if (rgb == nullptr || width == 0 || height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    if (width > kMaxAvifSide || height > kMaxAvifSide) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    if (info != nullptr && info->exif_size != 0 &&
        (info->exif == nullptr || info->exif_size > INT_MAX)) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    if (!PixelBytes(width, height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);

    AvifEncodeOptions options;
    options.quality = AvifQualityFor(quality);
    options.speed = kAvifSpeed;
    if (info != nullptr && info->exif_size != 0) options.exif = {info->exif, info->exif_size};

    return EncodeBytesToMemory(height, [&](ProgressTicker& ticker, std::vector<uint8_t>& bytes) {
        return EncodeAvif(rgb, width, height, options, ProgressThrough(ticker), bytes);
    });
}

int WriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height, int quality,
              const ImgPictureInfo* info) {
    if (file == nullptr) return Fail(IMG_ERR_BAD_PARAM);
    return WriteEncoded(file, EncodeAvifToMemory(rgb, width, height, quality, info));
}

}  // namespace imgdll::heif
