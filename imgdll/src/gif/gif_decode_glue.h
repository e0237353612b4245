// Glue to giflib for decoding: the records up to the first image and its rows, nothing more, so
// a long animation is never read in full.
#pragma once

#include "codec_io/indexed_rows.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

typedef struct GifFileType GifFileType;

namespace imgdll::gif {

// A colour table expanded to 256 RGB entries; indices past the file's table are black.
struct GifColourTable {
    bool present = false;
    std::array<RgbColour, 256> entries{};
};

struct GifFirstImage {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    unsigned backgroundIndex = 0;
    GifColourTable globalColours;
    GifColourTable localColours;
    // The frame on the logical screen; it may reach past the screen.
    unsigned left = 0;
    unsigned top = 0;
    unsigned width = 0;
    unsigned height = 0;
    bool interlaced = false;
    int transparentIndex = -1;  // from the Graphic Control Extension before the image
};

class GifDecoder {
public:
    GifDecoder() = default;
    ~GifDecoder();
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    // Reads the header and the records up to the first image descriptor. Returns
    // IMG_ERR_NONE, IMG_ERR_BAD_GIF or IMG_ERR_NO_MEMORY.
    int Open(std::FILE* source, GifFirstImage& image);

    // Decodes the next row of the first image, in file order (interlace passes as stored),
    // into `row` (image.width bytes). IMG_ERR_NONE or IMG_ERR_BAD_GIF.
    int ReadRow(uint8_t* row);

private:
    GifFileType* m_gif = nullptr;
    unsigned m_rowWidth = 0;
};

}  // namespace imgdll::gif
