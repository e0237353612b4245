// ImgReadTiff's in-memory entry point, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstddef>
#include <cstdint>

namespace imgdll::tiff {

// Reads the first page of a TIFF held in memory; ImgReadTiff's results and error codes.
ImgHandle ReadTiffMemory(const uint8_t* data, size_t size, unsigned* width, unsigned* height);

}  // namespace imgdll::tiff
