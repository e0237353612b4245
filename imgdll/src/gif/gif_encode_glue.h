// Glue to giflib for encoding one indexed picture as a GIF89a.
#pragma once

#include "codec_io/row_progress.h"

#include <cstdint>
#include <cstdio>

namespace imgdll::gif {

struct GifPixelsToWrite {
    const uint8_t* indices = nullptr;     // one palette index per pixel
    unsigned width = 0;                   // at most 65535
    unsigned height = 0;                  // at most 65535
    const uint8_t* paletteRgb = nullptr;  // 256 RGB triples
    int transparentIndex = -1;            // marked in a Graphic Control Extension when >= 0
};

// Writes a single-image GIF89a with a global table of 256 colours. Returns IMG_ERR_NONE,
// IMG_ERR_FILE_WRITE, IMG_ERR_NO_MEMORY or IMG_ERR_CANCELLED.
int EncodeGif(std::FILE* stream, const GifPixelsToWrite& image, const RowProgress& progress);

}  // namespace imgdll::gif
