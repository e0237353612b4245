// The libwebp glue of the WebP reader: what a file holds, and its decoding into RGB over white.
#pragma once

#include "codec_io/rgb_image.h"
#include "codec_io/row_progress.h"
#include "colour/source_colours.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll::webp {

struct WebpHeader {
    unsigned width = 0;  // the canvas, for an animation
    unsigned height = 0;
    bool animated = false;
    bool hasAlpha = false;
    bool lossy = false;  // a still picture coded lossily (VP8), with or without lossless alpha
};

// Reads the header of the RIFF container; IMG_ERR_FILE_READ when it is not a WebP file.
int ReadWebpHeader(std::span<const uint8_t> file, WebpHeader& header);

// The ICC profile of the ICCP chunk, if any, into `colours`. A damaged container leaves it
// empty (the decoding then reports the damage).
void ReadWebpColours(std::span<const uint8_t> file, colour::SourceColours& colours);

// Decodes a still picture scaled by libwebp to outWidth x outHeight (the full size, or the
// full size divided by a common factor) into `image`, composited over white. Progress is reported
// in output rows. IMG_ERR_FILE_READ for a damaged or truncated file.
int DecodeWebpStill(std::span<const uint8_t> file, const WebpHeader& header, unsigned outWidth,
                    unsigned outHeight, RgbImage& image, RowProgress progress);

// Decodes the first frame of an animation on its canvas, composited over white, and hands each
// full-size row to `row` (y, width x 3 bytes R G B) from the top down.
using RowSink = void (*)(void* context, unsigned y, const uint8_t* rgb);
int DecodeWebpFirstFrame(std::span<const uint8_t> file, const WebpHeader& header, RowSink row,
                         void* context);

}  // namespace imgdll::webp
