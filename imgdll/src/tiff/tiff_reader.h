// ImgReadTiff's in-memory entry points, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstddef>
#include <cstdint>

namespace imgdll::tiff {

// Reads the first page of a TIFF held in memory; ImgReadTiff's results and error codes.
ImgHandle ReadTiffMemory(const uint8_t* data, size_t size, unsigned* width, unsigned* height);

// The same reduced as ImgReadTiffReduced reduces; minLongSide UINT_MAX reads at full size.
ImgHandle ReadTiffMemoryReduced(const uint8_t* data, size_t size, unsigned* width, unsigned* height,
                                unsigned minLongSide);

}  // namespace imgdll::tiff
