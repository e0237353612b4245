// imaging_library_handle.hpp - C++ ownership of the library's memory handles.
//
// OwnedHandle owns an ImgHandle and frees it exactly once. Lock() locks it for the lifetime of
// the returned HandleLock, which views the block (address and size) and unlocks it when it
// goes, so the receiver's lock-copy-unlock-free shape holds on every path:
//
//     imgdll::OwnedHandle pixels(ImgReadPng(file, &width, &height));
//     if (!pixels) return ImgGetLastError();
//     const imgdll::HandleLock lock = pixels.Lock();
//     if (!lock) return ImgGetLastError();
//     std::copy(lock.begin(), lock.end(), out);
//
// Header-only: it uses nothing but the C interface.
#ifndef IMAGING_LIBRARY_HANDLE_HPP
#define IMAGING_LIBRARY_HANDLE_HPP

#include "imaging_library.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace imgdll {

class HandleLock;

// Owns an ImgHandle: frees it when it goes, when it is reset, or when another is moved in.
class OwnedHandle {
public:
    OwnedHandle() noexcept = default;
    explicit OwnedHandle(ImgHandle handle) noexcept : m_handle(handle) {}
    ~OwnedHandle() { ImgHandleFree(m_handle); }
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(other.release()) {}
    // Safe for self-assignment: the released handle is the one put back.
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    ImgHandle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }
    // Size of the block in bytes; 0 without a handle.
    size_t size() const noexcept { return ImgHandleSize(m_handle); }

    // Frees the handle held (if any) and takes `handle` instead.
    void reset(ImgHandle handle = nullptr) noexcept {
        ImgHandleFree(std::exchange(m_handle, handle));
    }
    // Gives the handle up without freeing it; the caller frees it.
    [[nodiscard]] ImgHandle release() noexcept { return std::exchange(m_handle, nullptr); }

    // Locks the block until the returned lock goes; an empty lock without a handle.
    [[nodiscard]] HandleLock Lock() const noexcept;

private:
    ImgHandle m_handle = nullptr;
};

// One lock on a handle for this object's lifetime, and a view of the locked block. Empty (null
// data, size 0, false) when the handle is null or cannot be locked; it then unlocks nothing.
// A null handle is not passed to ImgHandleLock, so the last error of the call that failed to
// produce it is still there to report. The handle must outlive the lock.
class HandleLock {
public:
    explicit HandleLock(ImgHandle handle) noexcept
        : m_handle(handle),
          m_data(handle != nullptr ? static_cast<uint8_t*>(ImgHandleLock(handle)) : nullptr),
          m_size(m_data != nullptr ? ImgHandleSize(handle) : 0) {}
    explicit HandleLock(const OwnedHandle& handle) noexcept : HandleLock(handle.get()) {}
    ~HandleLock() {
        if (m_data != nullptr) ImgHandleUnlock(m_handle);
    }
    // Neither copied nor moved: each lock is released exactly where it was taken.
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    uint8_t* data() const noexcept { return m_data; }
    size_t size() const noexcept { return m_size; }
    std::span<uint8_t> bytes() const noexcept { return {m_data, m_size}; }
    uint8_t* begin() const noexcept { return m_data; }
    uint8_t* end() const noexcept { return m_data + m_size; }
    explicit operator bool() const noexcept { return m_data != nullptr; }

private:
    ImgHandle m_handle;
    uint8_t* m_data;
    size_t m_size;
};

inline HandleLock OwnedHandle::Lock() const noexcept { return HandleLock(m_handle); }

}  // namespace imgdll

#endif  // IMAGING_LIBRARY_HANDLE_HPP
