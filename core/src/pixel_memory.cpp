#include "core/pixel_memory.h"

#include "core/library_errors.h"

#include <memory>
#include <new>

namespace core {

std::optional<size_t> RgbBytes(unsigned width, unsigned height) {
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (pixels > IMG_MAX_PIXELS) return std::nullopt;
    return static_cast<size_t>(pixels * 3);
}

PixelBuffer AllocatePixels(size_t bytes, unsigned width, unsigned height) {
    PixelBuffer buffer;
    const auto needed = RgbBytes(width, height);
    // The largest buffer the pipeline asks for is a working image of at most IMG_MAX_PIXELS.
    if (!needed || bytes < *needed || bytes > static_cast<size_t>(IMG_MAX_PIXELS) * 3) return buffer;
    try {
        // Zero bytes still get a real allocation, so that an empty picture is not "no buffer".
        buffer.bytes = std::make_unique_for_overwrite<uint8_t[]>(bytes == 0 ? 1 : bytes);
    } catch (const std::bad_alloc&) {
        return buffer;
    }
    buffer.size = bytes;
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

PixelBuffer AllocateRgb(unsigned width, unsigned height) {
    const auto bytes = RgbBytes(width, height);
    if (!bytes) return {};
    return AllocatePixels(*bytes, width, height);
}

void ReportOutOfMemory(const ImageSession& session) {
    ShowSessionMessage(session, "Out of memory.");
}

}  // namespace core
