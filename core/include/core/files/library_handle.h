// The RAII owner of the imaging library's bitmaps. Memory handles have the library's own owner,
// imgdll::OwnedHandle (imaging_library_handle.hpp); a picture the session keeps is taken over
// locked instead of copied (TakeOverHandle in pixel_memory.h).
#pragma once

#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <cstdint>
#include <utility>

namespace core {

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
