// ImgEncodePng24, ImgEncodePng8, ImgWritePng24, ImgWritePng8 and the WithInfo forms: argument
// checks, the encoding to memory, and the writers' safe replacement of the target file with
// those bytes.
#include "codec_io/encoded_picture.h"
#include "codec_io/indexed_rows.h"
#include "library_state.h"
#include "picture_info/exif_to_write.h"
#include "png/png_encode_glue.h"

#include <algorithm>

namespace imgdll::png {
namespace {

// The image description is taken by value so that the Exif data can be added to this copy. The
// encoding callback captures it by reference, so the callback may only run before this function
// returns.
ImgHandle EncodePngToMemory(PngPixelsToWrite image, const ImgPictureInfo* info) {
    const auto exif = picture_info::ExifToWrite(info);
    // An empty result from ExifToWrite refuses the picture information as a bad parameter before
    // any encoding starts.
    if (!exif) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    image.exif = *exif;
    return EncodeToMemory(image.height, [&](std::FILE* stream, ProgressTicker& ticker) -> int {
        return EncodePng(stream, image, ProgressThrough(ticker));
    });
}

ImgHandle EncodePng24(const uint8_t* rgb, unsigned width, unsigned height,
                      const ImgPictureInfo* info) {
    if (rgb == nullptr || width == 0 || height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    // A picture with valid arguments but no usable byte count is reported as IMG_ERR_NO_MEMORY.
    // The zero sides were refused above, so the two errors stay distinct.
    if (!PixelBytes(width, height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    PngPixelsToWrite image;
    image.pixels = rgb;
    image.width = width;
    image.height = height;
    return EncodePngToMemory(image, info);
}

ImgHandle EncodePng8(const uint8_t* indices, unsigned width, unsigned height, int colours,
                     const ImgPaletteEntry* palette, const ImgPictureInfo* info) {
    // Everything the index scan and the palette conversion rely on is checked first: both
    // pointers, both sides, and a colour count from 1 to IMG_PALETTE_ENTRIES.
    if (indices == nullptr || palette == nullptr || width == 0 || height == 0 || colours < 1 ||
        colours > IMG_PALETTE_ENTRIES) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // One byte per pixel here. The count is also the end of the index scan below, so it must be
    // known before any index is read. With 16 colours, index 15 passes and 16 is refused.
    const auto pixels = PixelBytes(width, height, 1);
    if (!pixels) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    // An index past the palette would make an invalid file.
    if (std::any_of(indices, indices + *pixels,
                    [colours](uint8_t index) { return index >= colours; })) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // This must stay a named local: the image only points into it, and the encoder reads it until
    // EncodePngToMemory returns.
    const auto paletteRgb = PaletteBytes(palette, colours);
    PngPixelsToWrite image;
    image.pixels = indices;
    image.width = width;
    image.height = height;
    image.paletteRgb = paletteRgb.data();
    image.paletteSize = colours;
    return EncodePngToMemory(image, info);
}

}  // namespace
}  // namespace imgdll::png

extern "C" {

ImgHandle ImgEncodePng24(const uint8_t* rgb, unsigned width, unsigned height,
                         const ImgPictureInfo* info) {
    return imgdll::png::EncodePng24(rgb, width, height, info);
}

ImgHandle ImgEncodePng8(const uint8_t* indices, unsigned width, unsigned height, int colours,
                        const ImgPaletteEntry* palette, const ImgPictureInfo* info) {
    return imgdll::png::EncodePng8(indices, width, height, colours, palette, info);
}

// The two reserved arguments are ignored, and the picture is written without picture information.
int ImgWritePng24(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                  int /*reserved1*/, int /*reserved2*/) {
    return ImgWritePng24WithInfo(file, rgb, width, height, nullptr);
}

int ImgWritePng8(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                 int colours, const ImgPaletteEntry* palette, int /*reserved1*/,
                 int /*reserved2*/) {
    return ImgWritePng8WithInfo(file, indices, width, height, colours, palette, nullptr);
}

int ImgWritePng24WithInfo(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                          const ImgPictureInfo* info) {
    // Checked before the call below, so a null file name costs no encoding and is reported ahead
    // of errors in the picture arguments.
    if (file == nullptr) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    // The encoding is complete in memory before WriteEncoded starts. The handle is passed on
    // untested, so the outcome of a failed encoding reaches WriteEncoded as well.
    return imgdll::WriteEncoded(file, imgdll::png::EncodePng24(rgb, width, height, info));
}

int ImgWritePng8WithInfo(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                         int colours, const ImgPaletteEntry* palette, const ImgPictureInfo* info) {
    if (file == nullptr) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    // As for 24 bits, the arguments and indices are checked and the picture encoded before
    // WriteEncoded is given the file name.
    return imgdll::WriteEncoded(
        file, imgdll::png::EncodePng8(indices, width, height, colours, palette, info));
}

}  // extern "C"
