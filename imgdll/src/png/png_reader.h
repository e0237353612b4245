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

}  // namespace imgdll::png
