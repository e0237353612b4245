// Where the JPEG XL reader puts the pixels libjxl hands out, stripe by stripe, from several
// threads at once and in no particular order: straight into the picture at full size, or summed
// into k x k blocks of the reduced picture (the same rounded mean as RowReducer gives).
#pragma once

#include "memory_handle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace imgdll::jxl {

class PictureRows {
public:
    // Sets up for a width x height picture reduced by `factor` (1, or a divisor of both sides),
    // whose stripes come as R G B (`alpha` false) or R G B A composited over white. Returns
    // IMG_ERR_NONE or IMG_ERR_NO_MEMORY.
    int Begin(unsigned width, unsigned height, unsigned factor, bool alpha);

    // A stripe of `count` pixels of row y from column x; safe to call from several threads for
    // different pixels. Stripes outside the picture are ignored.
    void Put(size_t x, size_t y, size_t count, const uint8_t* pixels);

    // True once every pixel of the picture was put (pixels put twice count twice).
    bool Complete() const { return m_pixelsPut >= size_t{m_width} * m_height; }

    // Forgets every pixel put so far, for a decode that starts over.
    void Restart();

    // The picture, once every pixel was put.
    UniqueHandle Finish();

private:
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_factor = 1;
    bool m_alpha = false;
    UniqueHandle m_pixels;
    std::unique_ptr<uint32_t[]> m_sums;  // reduced picture's channel sums (factor above 1)
    std::mutex m_sumsLock;
    std::atomic<size_t> m_pixelsPut = 0;
};

}  // namespace imgdll::jxl
