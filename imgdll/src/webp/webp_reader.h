// ImgReadWebp's entry point over bytes, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdint>
#include <span>

namespace imgdll::webp {

// Reads a WebP file held in `file`; ImgReadWebpReduced's results and error codes
// (minLongSide UINT_MAX reads at full size).
ImgHandle ReadWebpBytes(std::span<const uint8_t> file, unsigned* width, unsigned* height,
                        unsigned minLongSide);

}  // namespace imgdll::webp
