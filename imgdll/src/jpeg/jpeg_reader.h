// ImgReadJpeg's stream entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::jpeg {

// Reads a JPEG from the stream's current position; ImgReadJpeg's results and error codes.
ImgHandle ReadJpegStream(std::FILE* stream, unsigned* width, unsigned* height);

}  // namespace imgdll::jpeg
