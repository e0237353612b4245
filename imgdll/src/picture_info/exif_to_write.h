// The check every writer makes of the picture information it is handed.
#pragma once

#include "imaging_library.h"
#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace imgdll::picture_info {

// The largest block a JPEG APP1 segment holds after its "Exif\0\0" header; other formats keep
// to it too, so that a picture carries the same information whatever its format.
inline constexpr size_t kMaxExifBytes = 65533 - 6;

// The EXIF block of `info` to write: empty when `info` is null or empty; nothing when the block
// is not TIFF-structured or is larger than kMaxExifBytes (the writer fails with
// IMG_ERR_BAD_PARAM).
IMGDLL_INTERNAL std::optional<std::span<const uint8_t>> ExifToWrite(const ImgPictureInfo* info);

}  // namespace imgdll::picture_info
