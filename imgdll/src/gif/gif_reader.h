// ImgReadGif's stream entry points, shared with the fuzz target.
#pragma once

#include "imaging_library.h"

#include <cstdio>

namespace imgdll::gif {

// Reads the first frame of a GIF from the stream's current position; ImgReadGif's results and
// error codes.
ImgHandle ReadGifStream(std::FILE* stream, unsigned* width, unsigned* height, ImgColorRef* colour);

// ImgReadGifReduced's stream entry point; minLongSide UINT_MAX reads at full size.
ImgHandle ReadGifStreamReduced(std::FILE* stream, unsigned* width, unsigned* height,
                               ImgColorRef* colour, unsigned minLongSide);

}  // namespace imgdll::gif
