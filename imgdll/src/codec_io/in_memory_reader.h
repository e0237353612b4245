// The public readers of the formats decoded from the bytes of a whole file (BMP, PCX), full size
// or reduced: the file is mapped or read (bounded), handed to the format's decoder, which hands
// back the pages it has passed, and the picture returned as a handle.
#pragma once

#include "codec_io/file_bytes.h"
#include "codec_io/rgb_image.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll {

// Decodes `file` into `image`, reduced for minLongSide (UINT_MAX: at full size), telling
// `source` (the bytes `file` views) which of them it has passed.
using InMemoryDecoder = int (*)(std::span<const uint8_t> file, RgbImage& image, bool reportProgress,
                                unsigned minLongSide, FileBytes* source);

// A reader's results and error codes: reads at most `maxFileBytes` of `file`, decodes them
// with `decode` reporting progress, and returns the picture with its size.
ImgHandle ReadDecodedFile(const char* file, unsigned* width, unsigned* height, size_t maxFileBytes,
                          InMemoryDecoder decode, unsigned minLongSide);

}  // namespace imgdll
