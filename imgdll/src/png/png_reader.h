// ImgReadPng's stream entry points, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::png {

// Reads a PNG from the stream's current position; ImgReadPng's results and error codes.
ImgHandle ReadPngStream(std::FILE* stream, unsigned* width, unsigned* height);

// ImgReadPngReduced's stream entry point; minLongSide UINT_MAX reads at full size.
ImgHandle ReadPngStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                               unsigned minLongSide);

// How the rows of a file with plain 8-bit rows are decoded. The readers choose by the picture's
// size; the others let tests hold each way against libpng's rows. Files with other rows always
// go through libpng.
enum class PngRowPath {
    kChosen,                    // a second thread for large pictures
    kLibpng,                    // libpng's row loop
    kOwnOneThread,              // inflated and unfiltered here, on the calling thread
    kOwnTwoThreadsNarrowBands,  // inflated on a second thread, three rows a band
};

ImgHandle ReadPngStreamVia(std::FILE* stream, unsigned* width, unsigned* height,
                           unsigned minLongSide, PngRowPath path);

}  // namespace imgdll::png
