// ImgReadPng's stream entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::png {

// Reads a PNG from the stream's current position; ImgReadPng's results and error codes.
ImgHandle ReadPngStream(std::FILE* stream, unsigned* width, unsigned* height);

}  // namespace imgdll::png
