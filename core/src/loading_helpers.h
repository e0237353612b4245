// Helpers shared by the two loads (a file and the built-in picture).
#pragma once

#include "core/image_session.h"
#include "core/library_handle.h"

namespace core::detail {

// Frees the source and the original view and zeroes the sizes that describe them.
void ClearSource(ImageSession& session);

// The locked block when it holds the width x height picture it claims, else null.
const uint8_t* LockedPixels(const HandleLock& lock, const LibraryHandle& handle, unsigned width,
                            unsigned height);

}  // namespace core::detail
