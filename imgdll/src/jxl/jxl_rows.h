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
    bool Complete() const { return pixels_put_ >= size_t{width_} * height_; }

    // Forgets every pixel put so far, for a decode that starts over.
    void Restart();

    // The picture, once every pixel was put.
    UniqueHandle Finish();

private:
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned factor_ = 1;
    bool alpha_ = false;
    UniqueHandle pixels_;
    std::unique_ptr<uint32_t[]> sums_;  // reduced picture's channel sums (factor above 1)
    std::mutex sums_lock_;
    std::atomic<size_t> pixels_put_ = 0;
};

}  // namespace imgdll::jxl
