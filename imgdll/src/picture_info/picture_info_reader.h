// From a picture file to the EXIF block a picture made from it may carry.
#pragma once

#include "imaging_library.h"
#include "internal_export.h"

#include <cstdint>
#include <span>
#include <vector>

namespace imgdll::picture_info {

// The kept EXIF block (exif_filter.h) of a picture file's bytes, left empty when it has none.
// Sets `heifItem` when the file is an ISO BMFF one, whose Exif item libheif reads instead.
// Returns IMG_ERR_NONE or IMG_ERR_NO_MEMORY.
int KeptInfoOfFileBytes(std::span<const uint8_t> file, std::vector<uint8_t>& kept, bool& heifItem);

// A handle holding `kept`, or null with IMG_ERR_NONE when it is empty (IMG_ERR_NO_MEMORY when
// the handle cannot be allocated).
ImgHandle KeptInfoHandle(const std::vector<uint8_t>& kept);

// ImgReadPictureInfo's result for `tiff`, a TIFF-structured EXIF block: a handle holding its
// kept block, or null with IMG_ERR_NONE when nothing is kept (or with IMG_ERR_NO_MEMORY). The
// HEIF module hands the Exif item it reads through here.
IMGDLL_INTERNAL ImgHandle PictureInfoHandle(std::span<const uint8_t> tiff);

}  // namespace imgdll::picture_info
