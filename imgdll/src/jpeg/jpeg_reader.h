// ImgReadJpeg's stream entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::jpeg {

// Reads a JPEG from the stream's current position; ImgReadJpeg's results and error codes.
ImgHandle ReadJpegStream(std::FILE* stream, unsigned* width, unsigned* height);

// ImgReadJpegReduced's stream entry point; minLongSide UINT_MAX reads at full size.
ImgHandle ReadJpegStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                                unsigned minLongSide);

// The smallest m in 1..7 for which width*m/8 and height*m/8 are whole and the long side*m/8 is
// still at least minLongSide; else 8 (full size).
unsigned JpegScaleEighths(unsigned width, unsigned height, unsigned minLongSide);

}  // namespace imgdll::jpeg
