// The libwebp glue of the WebP writer: a lossy encoding to memory, with an EXIF chunk.
#pragma once

#include "library_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imgdll::webp {

// Encodes width x height R G B pixels lossily at `quality` (0-100) into `fileBytes`, a whole
// WebP file; with a non-empty `exif` (a TIFF-structured block) the file carries it in an EXIF
// chunk. Progress goes to `ticker` in percent. IMG_ERR_CANCELLED, IMG_ERR_NO_MEMORY or
// IMG_ERR_INTERNAL on failure.
int EncodeWebp(const uint8_t* rgb, unsigned width, unsigned height, int quality,
               std::span<const uint8_t> exif, ProgressTicker& ticker,
               std::vector<uint8_t>& fileBytes);

}  // namespace imgdll::webp
