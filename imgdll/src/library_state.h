// Per-thread state of the library (last error, progress callback) and the helpers every
// operation uses to report through it.
#pragma once

#include "imaging_library.h"
#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace imgdll {

// Records the failure code for this thread and returns 0, so `return Fail(code);` ends an
// int-returning operation.
IMGDLL_INTERNAL int Fail(int code);
// Records success for this thread and returns 1.
IMGDLL_INTERNAL int Succeed();
// Null-handle variants for operations that return a handle or pointer.
template <typename T>
T* FailNull(int code) {
    Fail(code);
    return nullptr;
}

// Reports progress to this thread's callback; false when the callback asked to stop (the caller
// then fails with IMG_ERR_CANCELLED).
IMGDLL_INTERNAL bool ReportProgress(unsigned done, unsigned total);

// Reports at most about `steps` times over `total` units of work, so callers can call Tick for
// every row without flooding the callback.
class IMGDLL_INTERNAL ProgressTicker {
public:
    explicit ProgressTicker(unsigned total, unsigned steps = 100);
    // False when cancelled; the first call reports (0, total).
    bool Tick(unsigned done);
    bool Finish() { return ReportProgress(m_total, m_total); }

private:
    unsigned m_total;
    unsigned m_stride;
    unsigned m_next = 0;
};

// width x height x channels in bytes, or nothing when either side is 0, the picture has more
// than IMG_MAX_PIXELS pixels, or the product overflows size_t. A fuzzing build takes a lower cap
// from KELVANE_FUZZ_PIXEL_CAP when it is set, so that every input stays cheap to run.
IMGDLL_INTERNAL std::optional<size_t> PixelBytes(unsigned width, unsigned height,
                                                 unsigned channels = 3);

}  // namespace imgdll
