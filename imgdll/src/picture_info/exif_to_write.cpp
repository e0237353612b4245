/*
 * Checks the block by its size and first four bytes alone; the result is a view of the caller's
 * memory, which must outlive it.
 */
#include "picture_info/exif_to_write.h"

#include <cstring>

namespace imgdll::picture_info {

std::optional<std::span<const uint8_t>> ExifToWrite(const ImgPictureInfo* info) {
    if (info == nullptr || info->exif_size == 0) return std::span<const uint8_t>{};
    if (info->exif == nullptr || info->exif_size < 8 || info->exif_size > kMaxExifBytes) {
        return std::nullopt;
    }
    // The 8-byte minimum above keeps these reads inside the block.
    const bool tiff =
        std::memcmp(info->exif, "II*\0", 4) == 0 || std::memcmp(info->exif, "MM\0*", 4) == 0;
    if (!tiff) return std::nullopt;
    return std::span<const uint8_t>(info->exif, info->exif_size);
}

}  // namespace imgdll::picture_info
