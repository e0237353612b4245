// ImgReadHeif's stream entry points, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::heif {

// Reads a HEIF or AVIF file from the stream's current position to its end, reduced for
// minLongSide as ImgReadHeifReduced is (UINT_MAX reads at full size); ImgReadHeif's results
// and error codes.
ImgHandle ReadHeifStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                                unsigned minLongSide);

}  // namespace imgdll::heif
