// The EXIF orientation of a photo and turning its pixels upright.
#pragma once

#include "memory_handle.h"

#include <cstddef>
#include <cstdint>

namespace imgdll::jpeg {

// The Orientation tag (1-8) of the primary image in an APP1 Exif segment ("Exif\0\0" header
// included), read through libexif; 1 when absent, unreadable or out of range.
int ReadExifOrientation(const uint8_t* segment, size_t size);

// The picture `width` x `height` as it must be shown for EXIF orientation 2-8 (a mirror, a half
// turn or a quarter turn with or without mirror). Orientations 5-8 exchange width and height.
// Null with IMG_ERR_NO_MEMORY when the new block cannot be allocated.
UniqueHandle OrientPixels(const uint8_t* rgb, unsigned width, unsigned height, int orientation,
                          unsigned& outWidth, unsigned& outHeight);

}  // namespace imgdll::jpeg
