// The EXIF entries a written picture may carry: when and with what a photo was taken, who made
// it and what it shows. Everything else (location, maker notes, serial numbers, owner, unique
// ids, free-text comments, the thumbnail) is left behind by not being listed here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgdll::picture_info {

// The two directories kept: the primary image's (IFD0) and its Exif sub-directory.
enum class ExifDirectory { Primary, Exif };

inline constexpr uint16_t kOrientationTag = 0x0112;
inline constexpr uint16_t kExifDirectoryTag = 0x8769;

// The largest value kept for the entry `tag` of `directory` in bytes; 0 when the entry is not
// kept. The limits keep a kept block far below a JPEG segment's 64 KB, however it was crafted.
size_t AllowedValueBytes(ExifDirectory directory, uint16_t tag);

}  // namespace imgdll::picture_info
