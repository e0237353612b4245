// ImgReadTiff's stream entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::tiff {

// Reads the first page of a TIFF from `stream` (seekable); ImgReadTiff's results and codes.
ImgHandle ReadTiffStream(std::FILE* stream, unsigned* width, unsigned* height);

}  // namespace imgdll::tiff
