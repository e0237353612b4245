// Glue to libjpeg(-turbo) for encoding; as for decoding, setjmp stays inside the .cpp.
#pragma once

#include "codec_io/row_progress.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace imgdll::jpeg {

struct JpegEncodeOptions {
    int quality = 75;          // 1-100, as libjpeg's quality scaling takes it
    bool progressive = false;  // libjpeg's standard progression script
    // A TIFF-structured EXIF block for an APP1 segment (at most picture_info::kMaxExifBytes);
    // empty for none.
    std::span<const uint8_t> exif;
};

// Writes `rgb` (width x height x 3, rows unpadded) as a JPEG to `stream`: 4:2:0 YCbCr,
// optimised Huffman tables. Returns IMG_ERR_NONE, IMG_ERR_FILE_WRITE, IMG_ERR_NO_MEMORY,
// IMG_ERR_CANCELLED or IMG_ERR_INTERNAL.
int EncodeJpeg(std::FILE* stream, const uint8_t* rgb, unsigned width, unsigned height,
               const JpegEncodeOptions& options, const RowProgress& progress);

}  // namespace imgdll::jpeg
