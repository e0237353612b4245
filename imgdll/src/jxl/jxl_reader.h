// ImgReadJxl's stream entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::jxl {

// Reads a JPEG XL file from the stream's current position; ImgReadJxlReduced's results and error
// codes (minLongSide UINT_MAX reads at full size).
ImgHandle ReadJxlStream(std::FILE* stream, unsigned* width, unsigned* height, unsigned minLongSide);

}  // namespace imgdll::jxl
