// RAII owners for the imaging library's memory handles and bitmaps. The receiver of a handle
// keeps the library's shape: lock it, copy the pixels out, unlock it, free it; a picture the
// session keeps is taken over locked instead of copied (TakeOverHandle in pixel_memory.h).
#pragma once

#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <cstdint>
#include <utility>

namespace core {

// Owns an ImgHandle; frees it once. The library's own owner, under the name core uses.
using LibraryHandle = imgdll::OwnedHandle;

// A lock on a handle for its lifetime; data() is null when locking failed.
using HandleLock = imgdll::HandleLock;

// Owns a bitmap of ImgLoadBitmapResource; deletes it once.
class LibraryBitmap {
public:
    explicit LibraryBitmap(ImgBitmapHandle bitmap) : m_bitmap(bitmap) {}
    ~LibraryBitmap() { reset(); }
    LibraryBitmap(const LibraryBitmap&) = delete;
    LibraryBitmap& operator=(const LibraryBitmap&) = delete;

    ImgBitmapHandle get() const { return m_bitmap; }
    explicit operator bool() const { return m_bitmap != nullptr; }
    void reset() {
        if (m_bitmap != nullptr) ImgDeleteBitmap(std::exchange(m_bitmap, nullptr));
    }

private:
    ImgBitmapHandle m_bitmap;
};

}  // namespace core
