// Glue to libheif for encoding AVIF to memory: every libheif object lives and dies in
// avif_encode_glue.cpp, and libheif's errors become the library's codes there.
#pragma once

#include "codec_io/row_progress.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imgdll::heif {

struct AvifEncodeOptions {
    int quality = 60;               // libheif's lossy quality, 0-100
    int speed = 8;                  // aom's speed, 0 (slowest) to 9
    std::span<const uint8_t> exif;  // TIFF-structured EXIF block to attach, or empty
};

// Encodes width x height RGB pixels (3 bytes each, rows top first) as an 8-bit 4:2:0 AVIF file
// marked as sRGB into `file`, reporting the rows handed to the encoder (its own work reports
// nothing). Returns IMG_ERR_NONE, IMG_ERR_NO_MEMORY, IMG_ERR_CANCELLED, or IMG_ERR_INTERNAL when
// the encoder is missing or fails.
int EncodeAvif(const uint8_t* rgb, unsigned width, unsigned height,
               const AvifEncodeOptions& options, const RowProgress& progress,
               std::vector<uint8_t>& file);

}  // namespace imgdll::heif
