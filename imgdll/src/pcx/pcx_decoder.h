// In-memory PCX decoding (ZSoft Paintbrush): 1-bit (1 to 4 planes), 2-bit CGA, 4-bit, 8-bit with
// the VGA palette and 24-bit as three planes, RLE or stored.
//
// Choices (see docs/imgdll-bmp-pcx-wmf.md): 1-bit single-plane pictures are black and white;
// 2-bit pictures use the CGA colours the header gives (as RGB when every byte is a CGA level,
// else as background colour, palette and intensity bits); 16-colour pictures use the header's EGA
// palette, or the default EGA colours for version 3 files, which carry none; an 8-bit picture
// without the 0x0C VGA palette is grey; a fourth plane of 8 bits (alpha) is ignored; data that ends
// before the last row is IMG_ERR_FILE_READ (no partial pictures).
#pragma once

#include "codec_io/file_bytes.h"
#include "codec_io/rgb_image.h"

#include <climits>
#include <cstdint>
#include <span>

namespace imgdll::pcx {

// Returns IMG_ERR_NONE, IMG_ERR_FILE_READ for a malformed or truncated file,
// IMG_ERR_NO_MEMORY for a picture over IMG_MAX_PIXELS, or IMG_ERR_CANCELLED. With
// minLongSide, the picture is reduced row by row as ReductionFactor (row_reducer.h) says.
// `source`, when `file` is the bytes of a FileBytes, is told as the scan lines are passed (see
// ReleaseBefore); null for any other memory.
int DecodePcx(std::span<const uint8_t> file, RgbImage& image, bool reportProgress,
              unsigned minLongSide = UINT_MAX, FileBytes* source = nullptr);

}  // namespace imgdll::pcx
