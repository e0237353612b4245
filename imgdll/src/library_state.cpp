/*
 * Holds the last error and the progress callback, and sets the limit on picture sizes. Both
 * variables are thread_local, so a callback is called only for progress reported on the thread
 * that set it, and an error is seen only on the thread that recorded it. A ticker thins out
 * progress calls before they reach ReportProgress, whose false result is passed back to the caller
 * as a request to stop.
 */
#include "library_state.h"

#include <algorithm>
#include <cstdlib>

namespace imgdll {
namespace {
thread_local int t_lastError = IMG_ERR_NONE;
thread_local ImgProgressCallback t_progress = nullptr;
}  // namespace

int Fail(int code) {
    t_lastError = code;
    return 0;
}

int Succeed() {
    t_lastError = IMG_ERR_NONE;
    return 1;
}

bool ReportProgress(unsigned done, unsigned total) {
    if (t_progress == nullptr) return true;
    return t_progress(done, total) != 0;
}

// A total of 1000 in 100 steps gives a stride of 10; a total of 50 would give 0 and is raised to
// 1. The inner max avoids a division by zero.
ProgressTicker::ProgressTicker(unsigned total, unsigned steps)
    : m_total(total), m_stride(std::max(1u, total / std::max(1u, steps))) {}

bool ProgressTicker::Tick(unsigned done) {
    if (done < m_next) return true;
    // The next report is counted from `done`, not from a fixed grid: with stride 10, a report at
    // 13 makes 23 the next.
    m_next = done + m_stride;
    return ReportProgress(done, m_total);
}

namespace {

uint64_t PixelCap() {
#if defined(IMGDLL_FUZZING)
    static const uint64_t cap = [] {
        const char* text = std::getenv("KELVANE_FUZZ_PIXEL_CAP");
        const uint64_t lower = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
        // Zero, text that is not a number, or a value at or above IMG_MAX_PIXELS leaves the normal
        // cap in force.
        return lower != 0 && lower < IMG_MAX_PIXELS ? lower : uint64_t{IMG_MAX_PIXELS};
    }();
    return cap;
#else
    return IMG_MAX_PIXELS;
#endif
}

}  // namespace

std::optional<size_t> PixelBytes(unsigned width, unsigned height, unsigned channels) {
    if (width == 0 || height == 0) return std::nullopt;
    // Widened first, as the product of two 32-bit sides can pass 32 bits but fits in 64.
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels > PixelCap()) return std::nullopt;
    const uint64_t bytes = pixels * channels;
    if (bytes > SIZE_MAX) return std::nullopt;
    return static_cast<size_t>(bytes);
}

}  // namespace imgdll

extern "C" {

int ImgGetLastError(void) { return imgdll::t_lastError; }

int ImgSetProgressCallback(ImgProgressCallback callback) {
    // A null callback turns reporting off, and work then runs on without being cancelled.
    imgdll::t_progress = callback;
    return imgdll::Succeed();
}

const char* ImgErrorText(int code) {
    switch (code) {
        case IMG_ERR_NO_MEMORY: return "Error : out of memory";
        case IMG_ERR_FILE_OPEN: return "Error on file open";
        case IMG_ERR_FILE_READ: return "Error on file read";
        case IMG_ERR_FILE_WRITE: return "Error on file write";
        case IMG_ERR_BAD_PARAM: return "Bad user param";
        case IMG_ERR_BAD_BMP: return "Bad BMP file";
        case IMG_ERR_RLE_BMP: return "We don't do RLE BMP files";
        case IMG_ERR_BAD_GIF: return "Bad GIF file";
        case IMG_ERR_BAD_JPEG: return "Bad jpg file";
        case IMG_ERR_DEVICE: return "Device error";
        case IMG_ERR_GETDIBITS: return "GetDIBits error";
        case IMG_ERR_NO_GIF: return "No GIF support..";
        case IMG_ERR_RESOURCE: return "Resource Not Found";
        case IMG_ERR_CANCELLED: return "Operation cancelled by callback";
        case IMG_ERR_PNG_INTERNAL: return "Internal PNG creation error - possibly bad params";
        case IMG_ERR_INTERNAL: return "Internal ImgDLL error";
        case IMG_ERR_FONT: return "Font creation error";
        default: return "No error";
    }
}

}  // extern "C"
