// Builds the EXIF block a written picture carries from the one its source had: the allowed
// entries only (exif_allowlist.h), in a block made afresh, so nothing else can slip through.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace imgdll::picture_info {

// Reads the primary directory and the Exif sub-directory of `tiff` (a TIFF-structured EXIF
// block from its byte-order mark, or a whole TIFF file) and writes their allowed entries into
// `kept` as a new block in the same byte order, with orientation 1. `kept` is left empty when no
// entry is allowed or `tiff` is not TIFF-structured. Never reads outside `tiff`. Returns
// IMG_ERR_NONE or IMG_ERR_NO_MEMORY.
int KeepAllowedEntries(std::span<const uint8_t> tiff, std::vector<uint8_t>& kept);

}  // namespace imgdll::picture_info
