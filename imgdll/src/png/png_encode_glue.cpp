#include "png/png_encode_glue.h"

#include "imaging_library.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <png.h>
#include <zlib.h>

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

// How the filtered rows are deflated: libpng's own choice (zlib level 6, and for filtered rows
// the filtered-data strategy), or a faster setting that suits photographs.
struct Deflate {
    int level = -1;     // -1: libpng's
    int strategy = -1;  // -1: libpng's
};

// Where the encoding goes: a file, or only a count of its bytes.
struct Sink {
    std::FILE* stream = nullptr;
    size_t bytes = 0;
};

void CountBytes(png_structp png, png_bytep, size_t length) {
    static_cast<Sink*>(png_get_io_ptr(png))->bytes += length;
}
void FlushNothing(png_structp) {}

// Encodes rows [first, first + rows) of `image` as a picture of its own. Touches only what its
// pointers reach, none of which is modified after setjmp.
int Encode(PngEncoder* encoder, Sink* sink, const PngPixelsToWrite* image, unsigned first,
           unsigned rows, const Deflate* deflate, const RowProgress* progress) {
    if (setjmp(png_jmpbuf(encoder->png))) return encoder->code;
    png_structp png = encoder->png;
    png_infop info = encoder->info;
    if (sink->stream != nullptr)
        png_init_io(png, sink->stream);
    else
        png_set_write_fn(png, sink, CountBytes, FlushNothing);
    const bool indexed = image->paletteRgb != nullptr;
    png_set_IHDR(png, info, image->width, rows, 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (deflate->level >= 0) png_set_compression_level(png, deflate->level);
    if (deflate->strategy >= 0) png_set_compression_strategy(png, deflate->strategy);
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
    for (unsigned y = 0; y < rows; ++y) {
        png_write_row(png, image->pixels + (first + y) * stride);
        if (progress != nullptr && !progress->Report(y + 1)) return IMG_ERR_CANCELLED;
    }
    png_write_end(png, info);
    return IMG_ERR_NONE;
}

// Runs Encode with a fresh libpng writer.
int EncodeWithNewWriter(Sink& sink, const PngPixelsToWrite& image, unsigned first, unsigned rows,
                        const Deflate& deflate, const RowProgress* progress) {
    auto* encoder = new (std::nothrow) PngEncoder{};
    if (encoder == nullptr) return IMG_ERR_NO_MEMORY;
    encoder->code = IMG_ERR_PNG_INTERNAL;
    encoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, encoder, OnError, OnWarning);
    int code = IMG_ERR_NO_MEMORY;
    if (encoder->png != nullptr) {
        encoder->info = png_create_info_struct(encoder->png);
        if (encoder->info != nullptr)
            code = Encode(encoder, &sink, &image, first, rows, &deflate, progress);
    }
    png_destroy_write_struct(&encoder->png, &encoder->info);
    delete encoder;
    return code;
}

// Below this many pixels a picture is written as libpng chooses: the time saved is small.
constexpr uint64_t kFastDeflateFromPixels = 1u << 20;
// The faster settings: run-length matching for filtered RGB rows (photographs compress as well
// or better that way), a lower level for palette indices.
constexpr Deflate kFastRgb{6, Z_RLE};
constexpr Deflate kFastIndexed{2, -1};
// The faster setting is taken when the sample grows by at most this fraction.
constexpr double kLargestGrowth = 0.02;
constexpr unsigned kBandRows = 16;

// The setting to write a large picture with: the faster one when three bands of rows (at a
// quarter, half and three quarters of its height) come out at most 2 % larger with it than with
// libpng's, so drawings and text, which it suits badly, keep libpng's.
Deflate ChooseDeflate(const PngPixelsToWrite& image) {
    if (uint64_t{image.width} * image.height < kFastDeflateFromPixels || image.height < kBandRows)
        return {};
    const Deflate fast = image.paletteRgb != nullptr ? kFastIndexed : kFastRgb;
    Sink usual, faster;
    for (const unsigned quarter : {1u, 2u, 3u}) {
        const unsigned first = std::min(image.height / 4 * quarter, image.height - kBandRows);
        if (EncodeWithNewWriter(usual, image, first, kBandRows, {}, nullptr) != IMG_ERR_NONE ||
            EncodeWithNewWriter(faster, image, first, kBandRows, fast, nullptr) != IMG_ERR_NONE)
            return {};
    }
    return double(faster.bytes) <= double(usual.bytes) * (1.0 + kLargestGrowth) ? fast : Deflate{};
}

}  // namespace

int EncodePng(std::FILE* stream, const PngPixelsToWrite& image, const RowProgress& progress) {
    if (image.paletteRgb != nullptr &&
        (image.paletteSize < 1 || image.paletteSize > PNG_MAX_PALETTE_LENGTH)) {
        return IMG_ERR_PNG_INTERNAL;
    }
    Sink sink{stream, 0};
    return EncodeWithNewWriter(sink, image, 0, image.height, ChooseDeflate(image), &progress);
}

}  // namespace imgdll::png
