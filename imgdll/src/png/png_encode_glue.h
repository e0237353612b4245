// Glue to libpng for encoding; setjmp stays inside the .cpp.
#pragma once

#include "codec_io/row_progress.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace imgdll::png {

struct PngPixelsToWrite {
    const uint8_t* pixels = nullptr;  // RGB triples, or one palette index per pixel
    unsigned width = 0;
    unsigned height = 0;
    // For an indexed picture: `paletteSize` (1-256) RGB triples; null for RGB.
    const uint8_t* paletteRgb = nullptr;
    int paletteSize = 0;
    // A TIFF-structured EXIF block for an eXIf chunk; empty for none.
    std::span<const uint8_t> exif;
};

// Writes an 8-bit RGB or 8-bit palette PNG (not interlaced) to `stream`, marked as sRGB (every
// picture the library hands out is), with the EXIF block if there is one. Returns IMG_ERR_NONE,
// IMG_ERR_FILE_WRITE, IMG_ERR_NO_MEMORY, IMG_ERR_CANCELLED or IMG_ERR_PNG_INTERNAL.
int EncodePng(std::FILE* stream, const PngPixelsToWrite& image, const RowProgress& progress);

}  // namespace imgdll::png
