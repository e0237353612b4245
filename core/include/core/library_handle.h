// RAII owners for the imaging library's memory handles and bitmaps. The receiver of a handle
// keeps the library's shape: lock it, copy the pixels out, unlock it, free it; a picture the
// session keeps is taken over locked instead of copied (TakeOverHandle in pixel_memory.h).
#pragma once

#include "imaging_library.h"

#include <cstdint>
#include <utility>

namespace core {

// Owns an ImgHandle; frees it once.
class LibraryHandle {
public:
    LibraryHandle() = default;
    explicit LibraryHandle(ImgHandle handle) : m_handle(handle) {}
    ~LibraryHandle() { ImgHandleFree(m_handle); }
    LibraryHandle(LibraryHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    LibraryHandle& operator=(LibraryHandle&& other) noexcept {
        if (this != &other) {
            ImgHandleFree(m_handle);
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;

    ImgHandle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    size_t size() const { return ImgHandleSize(m_handle); }
    // Frees the handle now.
    void reset() { ImgHandleFree(std::exchange(m_handle, nullptr)); }
    // Gives up ownership without freeing.
    [[nodiscard]] ImgHandle release() { return std::exchange(m_handle, nullptr); }

private:
    ImgHandle m_handle = nullptr;
};

// A lock on a handle for its lifetime; data() is null when locking failed.
class HandleLock {
public:
    explicit HandleLock(const LibraryHandle& handle)
        : m_handle(handle.get()), m_data(static_cast<uint8_t*>(ImgHandleLock(m_handle))) {}
    ~HandleLock() {
        if (m_data != nullptr) ImgHandleUnlock(m_handle);
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    const uint8_t* data() const { return m_data; }

private:
    ImgHandle m_handle;
    uint8_t* m_data;
};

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
