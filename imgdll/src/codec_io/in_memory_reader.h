// The public readers of the formats decoded from a whole file in memory (BMP, PCX): the file is
// read (bounded), handed to the format's decoder, and the picture returned as a handle.
#pragma once

#include "codec_io/rgb_image.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll {

using InMemoryDecoder = int (*)(std::span<const uint8_t> file, RgbImage& image,
                                bool report_progress);

// A reader's results and error codes: reads at most `max_file_bytes` of `file`, decodes them
// with `decode` reporting progress, and returns the picture with its size.
ImgHandle ReadDecodedFile(const char* file, unsigned* width, unsigned* height,
                          size_t max_file_bytes, InMemoryDecoder decode);

}  // namespace imgdll
