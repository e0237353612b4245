// Helpers shared by the pixel operations: argument checks and a small row-parallel loop that
// reports progress from the calling thread only.
#pragma once

#include "imaging_library.h"
#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Loops outside the Highway kernels that are written for the auto-vectoriser are compiled twice
// on x86-64, for AVX2 and for the baseline, and the loader picks the one the processor runs (GCC
// and clang function multi-versioning). ThreadSanitizer's runtime is not ready when the loader
// runs the pickers, so its builds take the baseline only.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
#define IMGDLL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define IMGDLL_VECTOR_CLONES
#endif

namespace imgdll::ops {

// Size in bytes of an RGB picture argument. Records IMG_ERR_BAD_PARAM for null pixels or a zero
// side and IMG_ERR_NO_MEMORY for a picture over IMG_MAX_PIXELS, and returns nothing then.
IMGDLL_INTERNAL std::optional<size_t> CheckPicture(const void* pixels, unsigned width,
                                                   unsigned height);

// True when [a, a + aBytes) and [b, b + bBytes) share a byte: a source and destination that
// do are refused, since each output pixel reads neighbours the operation may have overwritten.
inline bool Overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x < y + bBytes && y < x + aBytes;
}

// Processes rows [first, end) of a picture; false when it ran out of memory.
using RowBandBody = std::function<bool(unsigned first, unsigned end)>;

// Runs `body` over rows [0, rows) in bands, on every core when the work is large enough. The
// calling thread reports progress (rows done of `rows`) through the thread's callback; when the
// callback asks to stop, no further band starts. Returns IMG_ERR_NONE, IMG_ERR_CANCELLED or
// IMG_ERR_NO_MEMORY. `workPerRow` (bytes touched per row, roughly) decides whether threads pay.
int RunRowBands(unsigned rows, size_t workPerRow, const RowBandBody& body);

// The same with bands of `bandRows` rows whatever the machine, for work whose result depends on
// where the bands start; `progress(rowsDone)` is called from the calling thread between bands
// and stops the run when it returns false. Reports nothing else.
IMGDLL_INTERNAL int RunFixedRowBands(unsigned rows, unsigned bandRows, size_t workPerRow,
                                     const RowBandBody& body,
                                     const std::function<bool(unsigned rowsDone)>& progress);

inline uint8_t ClampToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace imgdll::ops
