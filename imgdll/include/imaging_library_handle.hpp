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
    explicit OwnedHandle(ImgHandle handle) noexcept : handle_(handle) {}
    ~OwnedHandle() { ImgHandleFree(handle_); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    // Safe for self-assignment: the released handle is the one put back.
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    ImgHandle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Size of the block in bytes; 0 without a handle.
    size_t size() const noexcept { return ImgHandleSize(handle_); }

    // Frees the handle held (if any) and takes `handle` instead.
    void reset(ImgHandle handle = nullptr) noexcept {
        ImgHandleFree(std::exchange(handle_, handle));
    }
    // Gives the handle up without freeing it; the caller frees it.
    [[nodiscard]] ImgHandle release() noexcept { return std::exchange(handle_, nullptr); }

    // Locks the block until the returned lock goes; an empty lock without a handle.
    [[nodiscard]] HandleLock Lock() const noexcept;

private:
    ImgHandle handle_ = nullptr;
};

// One lock on a handle for this object's lifetime, and a view of the locked block. Empty (null
// data, size 0, false) when the handle is null or cannot be locked; it then unlocks nothing.
// A null handle is not passed to ImgHandleLock, so the last error of the call that failed to
// produce it is still there to report. The handle must outlive the lock.
class HandleLock {
public:
    explicit HandleLock(ImgHandle handle) noexcept
        : handle_(handle),
          data_(handle != nullptr ? static_cast<uint8_t*>(ImgHandleLock(handle)) : nullptr),
          size_(data_ != nullptr ? ImgHandleSize(handle) : 0) {}
    explicit HandleLock(const OwnedHandle& handle) noexcept : HandleLock(handle.get()) {}
    ~HandleLock() {
        if (data_ != nullptr) ImgHandleUnlock(handle_);
    }
    // Neither copied nor moved: each lock is released exactly where it was taken.
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    uint8_t* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    std::span<uint8_t> bytes() const noexcept { return {data_, size_}; }
    uint8_t* begin() const noexcept { return data_; }
    uint8_t* end() const noexcept { return data_ + size_; }
    explicit operator bool() const noexcept { return data_ != nullptr; }

private:
    ImgHandle handle_;
    uint8_t* data_;
    size_t size_;
};

inline HandleLock OwnedHandle::Lock() const noexcept { return HandleLock(handle_); }

}  // namespace imgdll

#endif  // IMAGING_LIBRARY_HANDLE_HPP
