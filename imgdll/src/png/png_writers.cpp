// ImgWritePng24, ImgWritePng8 and their WithInfo forms: argument checks and the safe replacement
// of the target file.
#include "codec_io/indexed_rows.h"
#include "codec_io/replace_with_progress.h"
#include "library_state.h"
#include "picture_info/exif_to_write.h"
#include "png/png_encode_glue.h"

#include <algorithm>

namespace imgdll::png {
namespace {

int WritePng(const char* file, PngPixelsToWrite image, const ImgPictureInfo* info) {
    const auto exif = picture_info::ExifToWrite(info);
    if (!exif) return Fail(IMG_ERR_BAD_PARAM);
    image.exif = *exif;
    return ReplaceWithProgress(file, image.height,
                               [&](std::FILE* stream, ProgressTicker& ticker) -> int {
                                   return EncodePng(stream, image, ProgressThrough(ticker));
                               });
}

int WritePng24(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
               const ImgPictureInfo* info) {
    if (file == nullptr || rgb == nullptr || width == 0 || height == 0) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    if (!PixelBytes(width, height)) return Fail(IMG_ERR_NO_MEMORY);
    PngPixelsToWrite image;
    image.pixels = rgb;
    image.width = width;
    image.height = height;
    return WritePng(file, image, info);
}

int WritePng8(const char* file, const uint8_t* indices, unsigned width, unsigned height,
              int colours, const ImgPaletteEntry* palette, const ImgPictureInfo* info) {
    if (file == nullptr || indices == nullptr || palette == nullptr || width == 0 || height == 0 ||
        colours < 1 || colours > IMG_PALETTE_ENTRIES) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    const auto pixels = PixelBytes(width, height, 1);
    if (!pixels) return Fail(IMG_ERR_NO_MEMORY);
    // An index past the palette would make an invalid file.
    if (std::any_of(indices, indices + *pixels,
                    [colours](uint8_t index) { return index >= colours; })) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    const auto paletteRgb = PaletteBytes(palette, colours);
    PngPixelsToWrite image;
    image.pixels = indices;
    image.width = width;
    image.height = height;
    image.paletteRgb = paletteRgb.data();
    image.paletteSize = colours;
    return WritePng(file, image, info);
}

}  // namespace
}  // namespace imgdll::png

extern "C" {

int ImgWritePng24(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                  int /*reserved1*/, int /*reserved2*/) {
    return imgdll::png::WritePng24(file, rgb, width, height, nullptr);
}

int ImgWritePng8(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                 int colours, const ImgPaletteEntry* palette, int /*reserved1*/,
                 int /*reserved2*/) {
    return imgdll::png::WritePng8(file, indices, width, height, colours, palette, nullptr);
}

int ImgWritePng24WithInfo(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                          const ImgPictureInfo* info) {
    return imgdll::png::WritePng24(file, rgb, width, height, info);
}

int ImgWritePng8WithInfo(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                         int colours, const ImgPaletteEntry* palette, const ImgPictureInfo* info) {
    return imgdll::png::WritePng8(file, indices, width, height, colours, palette, info);
}

}  // extern "C"
