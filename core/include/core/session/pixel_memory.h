// Allocation of pixel buffers: sizes checked for overflow and against the library's picture
// limit, failure returned as an empty buffer (never an exception).
#pragma once

#include "core/files/library_handle.h"
#include "core/session/image_session.h"

#include <cstddef>
#include <optional>

namespace core {

// width x height x 3, or nullopt when it overflows or exceeds IMG_MAX_PIXELS pixels.
std::optional<size_t> RgbBytes(unsigned width, unsigned height);

// A buffer of `bytes` bytes (contents undefined) that describes a width x height picture; empty
// when memory runs out or the size is out of range.
PixelBuffer AllocatePixels(size_t bytes, unsigned width, unsigned height);
// A buffer of exactly width x height x 3 bytes; empty on failure.
PixelBuffer AllocateRgb(unsigned width, unsigned height);

// The width x height picture a reader returned, kept in the library's own block rather than
// copied: the buffer holds the handle locked and frees it when it goes. Empty, with the handle
// left as it was, when the handle is null, smaller than the picture, or cannot be locked.
PixelBuffer TakeOverHandle(imgdll::OwnedHandle& handle, unsigned width, unsigned height);

// The pixels of `owner` without their ownership: the buffer frees nothing, and `owner` must
// outlive it. Empty for an empty owner.
PixelBuffer BorrowPixels(const PixelBuffer& owner);

}  // namespace core
