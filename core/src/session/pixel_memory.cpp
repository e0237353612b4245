/*
 * Creates and frees the pixel buffers, whose memory may be allocated here, taken over from a
 * library handle or borrowed from another buffer. PixelDeleter records which of these applies, so
 * owners release them all in the same way. Failure is reported as an empty buffer, not by an
 * exception.
 */
#include "core/session/pixel_memory.h"

#include "platform/memory_hints.h"

#include <memory>
#include <new>

namespace core {

void PixelDeleter::operator()(uint8_t* bytes) const {
    // Borrowed memory is tested first, since the owner will free it.
    if (borrowed) return;
    if (handle != nullptr) {
        ImgHandleUnlock(handle);
        ImgHandleFree(handle);
        return;
    }
    ::operator delete[](bytes, std::align_val_t{alignment});
}

std::optional<size_t> RgbBytes(unsigned width, unsigned height) {
    // Multiplied in 64 bits: 70000 x 70000 is 4.9 billion and would wrap in 32 bits, slipping past
    // the limit.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (pixels > IMG_MAX_PIXELS) return std::nullopt;
    return static_cast<size_t>(pixels * 3);
}

PixelBuffer AllocatePixels(size_t bytes, unsigned width, unsigned height) {
    PixelBuffer buffer;
    // Dimensions of 0 x 0 need 0 bytes, which lets a caller ask for a plain byte buffer, as for
    // palette indices.
    const auto needed = RgbBytes(width, height);
    // The largest buffer the pipeline asks for is a working image of at most IMG_MAX_PIXELS.
    if (!needed || bytes < *needed || bytes > static_cast<size_t>(IMG_MAX_PIXELS) * 3)
        return buffer;
    // Large pictures are aligned for large pages: their first touch is then far cheaper.
    const size_t alignment = bytes >= platform::kLargePageAlignment ? platform::kLargePageAlignment
                                                                    : alignof(std::max_align_t);
    // Zero bytes still get a real allocation, so that an empty picture is not "no buffer".
    void* block =
        ::operator new[](bytes == 0 ? 1 : bytes, std::align_val_t{alignment}, std::nothrow);
    if (block == nullptr) return buffer;
    platform::AdviseLargePages(block, bytes);
    // The deleter must carry the alignment used for the allocation, because aligned delete has to
    // match it.
    buffer.bytes = std::unique_ptr<uint8_t[], PixelDeleter>(static_cast<uint8_t*>(block),
                                                            PixelDeleter{alignment});
    buffer.size = bytes;
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

// On failure the handle stays with the caller; it is released only once the lock has succeeded.
PixelBuffer TakeOverHandle(imgdll::OwnedHandle& handle, unsigned width, unsigned height) {
    PixelBuffer buffer;
    const auto needed = RgbBytes(width, height);
    if (!handle || !needed || handle.size() < *needed) return buffer;
    auto* pixels = static_cast<uint8_t*>(ImgHandleLock(handle.get()));
    if (pixels == nullptr) return buffer;
    buffer.bytes =
        std::unique_ptr<uint8_t[], PixelDeleter>(pixels, PixelDeleter{0, handle.release()});
    // The size is what the picture needs, even when the handle's block is larger.
    buffer.size = *needed;
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

// The result must not outlive the owner's memory. An empty owner gives an empty buffer.
PixelBuffer BorrowPixels(const PixelBuffer& owner) {
    PixelBuffer buffer;
    if (!owner) return buffer;
    buffer.bytes =
        std::unique_ptr<uint8_t[], PixelDeleter>(owner.data(), PixelDeleter{0, nullptr, true});
    buffer.size = owner.size;
    buffer.width = owner.width;
    buffer.height = owner.height;
    return buffer;
}

PixelBuffer AllocateRgb(unsigned width, unsigned height) {
    const auto bytes = RgbBytes(width, height);
    if (!bytes) return {};
    return AllocatePixels(*bytes, width, height);
}

}  // namespace core
