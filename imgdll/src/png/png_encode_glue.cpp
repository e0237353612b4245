#include "png/png_encode_glue.h"

#include "imaging_library.h"
#include "png/png_banded_idat.h"
#include "png/png_chunk_writer.h"
#include "png/png_deflate_choice.h"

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

// Describes the picture to libpng: IHDR, PLTE for an indexed picture, sRGB, eXIf when there is
// EXIF. Called where a setjmp catches libpng's errors.
void DescribePicture(png_structp png, png_infop info, const PngPixelsToWrite* image) {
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
}

// Encodes the whole picture through libpng with its own settings. Touches only what its
// pointers reach, none of which is modified after setjmp.
int Encode(PngEncoder* encoder, std::FILE* stream, const PngPixelsToWrite* image,
           const RowProgress* progress) {
    if (setjmp(png_jmpbuf(encoder->png))) return encoder->code;
    png_structp png = encoder->png;
    png_infop info = encoder->info;
    png_init_io(png, stream);
    DescribePicture(png, info, image);
    png_write_info(png, info);
    const size_t stride = size_t{image->width} * (image->paletteRgb != nullptr ? 1 : 3);
    for (unsigned y = 0; y < image->height; ++y) {
        png_write_row(png, image->pixels + y * stride);
        if (!progress->Report(y + 1)) return IMG_ERR_CANCELLED;
    }
    // Without the info: libpng 1.6.39 would write the eXIf chunk a second time after the image
    // data, and nothing else is to follow it.
    png_write_end(png, nullptr);
    return IMG_ERR_NONE;
}

// Writes the signature and the chunks before the image data through libpng, the same bytes
// Encode writes before its image data.
int EncodeHead(PngEncoder* encoder, std::FILE* stream, const PngPixelsToWrite* image,
               const RowProgress*) {
    if (setjmp(png_jmpbuf(encoder->png))) return encoder->code;
    png_init_io(encoder->png, stream);
    DescribePicture(encoder->png, encoder->info, image);
    png_write_info(encoder->png, encoder->info);
    return IMG_ERR_NONE;
}

using EncodeStep = int (*)(PngEncoder*, std::FILE*, const PngPixelsToWrite*, const RowProgress*);

// Runs `step` with a fresh libpng writer.
int WithNewWriter(EncodeStep step, std::FILE* stream, const PngPixelsToWrite& image,
                  const RowProgress& progress) {
    auto* encoder = new (std::nothrow) PngEncoder{};
    if (encoder == nullptr) return IMG_ERR_NO_MEMORY;
    encoder->code = IMG_ERR_PNG_INTERNAL;
    encoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, encoder, OnError, OnWarning);
    int code = IMG_ERR_NO_MEMORY;
    if (encoder->png != nullptr) {
        encoder->info = png_create_info_struct(encoder->png);
        if (encoder->info != nullptr) code = step(encoder, stream, &image, &progress);
    }
    png_destroy_write_struct(&encoder->png, &encoder->info);
    delete encoder;
    return code;
}

// From this many pixels on, the image data is deflated in bands on every core; below it the
// time saved is small and libpng writes the whole file.
constexpr uint64_t kBandedFromPixels = 1u << 20;

// The head through libpng, then the image data deflated in bands, then IEND.
int EncodeInBands(std::FILE* stream, const PngPixelsToWrite& image, const RowProgress& progress) {
    const bool indexed = image.paletteRgb != nullptr;
    RowsToFilter rows;
    rows.pixels = image.pixels;
    rows.stride = size_t{image.width} * (indexed ? 1 : 3);
    rows.height = image.height;
    rows.pixelBytes = indexed ? 1 : 3;
    rows.adaptive = !indexed;  // as libpng: palette indices are not filtered
    if (int code = WithNewWriter(EncodeHead, stream, image, progress); code != IMG_ERR_NONE)
        return code;
    if (int code = WriteImageDataInBands(stream, rows, ChooseDeflate(rows), progress);
        code != IMG_ERR_NONE) {
        return code;
    }
    if (int code = WriteChunk(stream, "IEND", {}); code != IMG_ERR_NONE) return code;
    return std::fflush(stream) == 0 && std::ferror(stream) == 0 ? IMG_ERR_NONE : IMG_ERR_FILE_WRITE;
}

}  // namespace

int EncodePng(std::FILE* stream, const PngPixelsToWrite& image, const RowProgress& progress) {
    if (image.paletteRgb != nullptr &&
        (image.paletteSize < 1 || image.paletteSize > PNG_MAX_PALETTE_LENGTH)) {
        return IMG_ERR_PNG_INTERNAL;
    }
    if (uint64_t{image.width} * image.height >= kBandedFromPixels)
        return EncodeInBands(stream, image, progress);
    return WithNewWriter(Encode, stream, image, progress);
}

}  // namespace imgdll::png
