// The library's movable memory block: one owner (the handle), a lock count, and the bytes.
#pragma once

#include "imaging_library.h"
#include "internal_export.h"
#include "page_populator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct ImgMemory {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int locks = 0;
    // Declared after `bytes`, so it is stopped before the block is freed.
    imgdll::PagePopulator populator;
};

namespace imgdll {

// Allocates a block of `size` bytes (uninitialised); null with IMG_ERR_NO_MEMORY on failure.
ImgHandle NewHandle(size_t size);

// Owns a handle until it is released to the caller; frees it on every early exit.
struct HandleDeleter {
    void operator()(ImgMemory* handle) const { ImgHandleFree(handle); }
};
using UniqueHandle = std::unique_ptr<ImgMemory, HandleDeleter>;

// Allocates an RGB block for width x height pixels, faulting its pages in on a second thread
// while the caller fills it (see PagePopulator), or records IMG_ERR_NO_MEMORY and returns
// null when the size is out of range or memory runs out.
IMGDLL_INTERNAL UniqueHandle NewRgbHandle(unsigned width, unsigned height);

inline uint8_t* HandleBytes(const UniqueHandle& handle) { return handle->bytes.get(); }

}  // namespace imgdll
