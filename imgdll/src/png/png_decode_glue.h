// Glue to libpng for decoding. libpng reports errors by longjmp; every setjmp lives in
// png_decode_glue.cpp in frames without C++ objects, and libpng's state (with the one row
// buffer it needs) is owned by the opaque PngDecoder.
#pragma once

#include "codec_io/row_progress.h"
#include "codec_io/row_reducer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace imgdll::png {

struct PngDecoder;

struct PngDecoderDeleter {
    void operator()(PngDecoder* decoder) const;
};
using PngDecoderPtr = std::unique_ptr<PngDecoder, PngDecoderDeleter>;

struct PngHeader {
    unsigned width = 0;
    unsigned height = 0;
    bool interlaced = false;
    // Rows that DecodePngPixels reports in all: the height, or the rows of all seven passes of
    // an interlaced file.
    unsigned progressRows = 0;
    // The least the decompressed image data can be: what the file must hold, compressed.
    uint64_t imageDataBytes = 0;
    // The iCCP chunk's profile (owned by the decoder), or null; null too when an sRGB chunk
    // says the picture is sRGB. gAMA and cHRM are not used.
    const uint8_t* iccProfile = nullptr;
    size_t iccProfileSize = 0;
    // Grey samples (with or without alpha), which a grey profile describes.
    bool grey = false;
    // Set for 8-bit, non-interlaced files without tRNS, whose rows the reader may inflate and
    // unfilter itself (png_idat_inflater.h, png_row_filters.h) from the stream's position after
    // ReadPngHeader, the first byte of the image data.
    bool plainRows = false;
    int colourType = 0;
    unsigned fileChannels = 0;         // samples per pixel in the file
    const uint8_t* palette = nullptr;  // 256 R G B entries, black past PLTE (owned by the decoder)
    uint32_t firstIdatLength = 0;
    uint64_t idatLengthLimit = 0;  // longer IDAT chunks are refused, as libpng refuses them
};

// A decoder reading `source` from its current position; null when out of memory.
PngDecoderPtr CreatePngDecoder(std::FILE* source);

// Reads the chunks up to the image data and sets up the conversion to 8-bit RGB(A). Returns
// IMG_ERR_NONE, IMG_ERR_FILE_READ (malformed file) or IMG_ERR_NO_MEMORY.
int ReadPngHeader(PngDecoder& decoder, PngHeader& header);

// Decodes into `rows`, one row at a time (an interlaced file's passes go straight into the
// picture, so `rows` must then be at full size, or into `reduced` pass by pass when given):
// every colour type and depth, palette and tRNS expanded, 16-bit samples scaled to 8, alpha
// composited over white, no gamma correction (the reader converts the result to sRGB through
// the profile, if any).
// Returns IMG_ERR_NONE, IMG_ERR_FILE_READ, IMG_ERR_NO_MEMORY or IMG_ERR_CANCELLED.
int DecodePngPixels(PngDecoder& decoder, RowReducer& rows, const RowProgress& progress,
                    BlockSums* reduced = nullptr);

}  // namespace imgdll::png
