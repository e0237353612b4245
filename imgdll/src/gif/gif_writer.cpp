// ImgWriteIndexedTransparent: a GIF89a whose palette entry equal to the transparent colour (the
// first such entry) is transparent; no entry equal to it means no transparency.
#include "codec_io/indexed_rows.h"
#include "codec_io/replace_with_progress.h"
#include "gif/gif_encode_glue.h"
#include "library_state.h"

// Checks the arguments, finds the transparent palette index and has EncodeGif write the picture.
// Sizes stop at 65535 because GIF stores them in 16 bits. A zero size or a null pointer is refused
// before the palette is read.
extern "C" int ImgWriteIndexedTransparent(const char* file, const uint8_t* indices, unsigned width,
                                          unsigned height, ImgColorRef transparent,
                                          int /*reserved*/, const ImgPaletteEntry* palette) {
    using namespace imgdll;
    if (file == nullptr || indices == nullptr || palette == nullptr || width == 0 || height == 0 ||
        width > 65535 || height > 65535) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    if (!PixelBytes(width, height, 1)) return Fail(IMG_ERR_NO_MEMORY);

    const auto paletteRgb = PaletteBytes(palette, IMG_PALETTE_ENTRIES);
    int transparentIndex = -1;
    // The loop ends at the first match: if entries 3 and 7 both have the transparent colour, index
    // 3 is marked and pixels with index 7 stay opaque.
    for (int i = 0; i < IMG_PALETTE_ENTRIES && transparentIndex < 0; ++i) {
        if (palette[i].red == IMG_GET_R(transparent) &&
            palette[i].green == IMG_GET_G(transparent) &&
            palette[i].blue == IMG_GET_B(transparent)) {
            transparentIndex = i;
        }
    }
    gif::GifPixelsToWrite image;
    image.indices = indices;
    image.width = width;
    image.height = height;
    // Only a pointer is stored, so paletteRgb must outlive the encoding below.
    image.paletteRgb = paletteRgb.data();
    image.transparentIndex = transparentIndex;

    return ReplaceWithProgress(file, height, [&](std::FILE* stream, ProgressTicker& ticker) -> int {
        return gif::EncodeGif(stream, image, ProgressThrough(ticker));
    });
}
