#include "png/png_encode_glue.h"

#include "imaging_library.h"

#include <cstring>
#include <new>

#include <png.h>

namespace imgdll::png {
namespace {

struct PngEncoder {
    png_structp png;
    png_infop info;
    int code;
};

bool Mentions(png_const_charp message, const char* word) {
    return message != nullptr && std::strstr(message, word) != nullptr;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* encoder = static_cast<PngEncoder*>(png_get_error_ptr(png));
    if (Mentions(message, "Write Error")) {
        encoder->code = IMG_ERR_FILE_WRITE;
    } else if (Mentions(message, "memory")) {
        encoder->code = IMG_ERR_NO_MEMORY;
    } else {
        encoder->code = IMG_ERR_PNG_INTERNAL;
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Touches only the encoder through its pointer, which is never modified after setjmp.
int Encode(PngEncoder* encoder, std::FILE* stream, const PngPixelsToWrite* image,
           const RowProgress* progress) {
    if (setjmp(png_jmpbuf(encoder->png))) return encoder->code;
    png_structp png = encoder->png;
    png_infop info = encoder->info;
    png_init_io(png, stream);
    const bool indexed = image->paletteRgb != nullptr;
    png_set_IHDR(png, info, image->width, image->height, 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color palette[PNG_MAX_PALETTE_LENGTH];
        for (int i = 0; i < image->paletteSize; ++i) {
            palette[i].red = image->paletteRgb[i * 3];
            palette[i].green = image->paletteRgb[i * 3 + 1];
            palette[i].blue = image->paletteRgb[i * 3 + 2];
        }
        png_set_PLTE(png, info, palette, image->paletteSize);
    }
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (!image->exif.empty()) {
        // libpng copies the block; its interface just is not const.
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(image->exif.size()),
                       const_cast<png_bytep>(image->exif.data()));
    }
    png_write_info(png, info);
    const size_t stride = size_t{image->width} * (indexed ? 1 : 3);
    for (unsigned y = 0; y < image->height; ++y) {
        png_write_row(png, image->pixels + y * stride);
        if (!progress->Report(y + 1)) return IMG_ERR_CANCELLED;
    }
    png_write_end(png, info);
    return IMG_ERR_NONE;
}

}  // namespace

int EncodePng(std::FILE* stream, const PngPixelsToWrite& image, const RowProgress& progress) {
    if (image.paletteRgb != nullptr &&
        (image.paletteSize < 1 || image.paletteSize > PNG_MAX_PALETTE_LENGTH)) {
        return IMG_ERR_PNG_INTERNAL;
    }
    auto* encoder = new (std::nothrow) PngEncoder{};
    if (encoder == nullptr) return IMG_ERR_NO_MEMORY;
    encoder->code = IMG_ERR_PNG_INTERNAL;
    encoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, encoder, OnError, OnWarning);
    int code = IMG_ERR_NO_MEMORY;
    if (encoder->png != nullptr) {
        encoder->info = png_create_info_struct(encoder->png);
        if (encoder->info != nullptr) code = Encode(encoder, stream, &image, &progress);
    }
    png_destroy_write_struct(&encoder->png, &encoder->info);
    delete encoder;
    return code;
}

}  // namespace imgdll::png
