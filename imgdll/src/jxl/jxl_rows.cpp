#include "jxl/jxl_rows.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>

namespace imgdll::jxl {

namespace {
inline uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>(255 - ((255 - colour) * alpha + 127) / 255);
}
}  // namespace

int PictureRows::Begin(unsigned width, unsigned height, unsigned factor, bool alpha) {
    width_ = width;
    height_ = height;
    factor_ = factor;
    alpha_ = alpha;
    pixels_ = NewRgbHandle(width / factor, height / factor);
    if (!pixels_) return IMG_ERR_NO_MEMORY;
    if (factor > 1) {
        const size_t sums = pixels_->size;
        sums_.reset(new (std::nothrow) uint32_t[sums]());
        if (!sums_) return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

void PictureRows::Put(size_t x, size_t y, size_t count, const uint8_t* pixels) {
    if (y >= height_ || x >= width_) return;
    count = std::min(count, width_ - x);
    pixels_put_ += count;
    const size_t in_step = alpha_ ? 4 : 3;
    if (factor_ == 1) {
        uint8_t* out = HandleBytes(pixels_) + (y * width_ + x) * 3;
        if (!alpha_) {
            std::memcpy(out, pixels, count * 3);
            return;
        }
        for (size_t i = 0; i < count; ++i, pixels += 4, out += 3) {
            out[0] = OverWhite(pixels[0], pixels[3]);
            out[1] = OverWhite(pixels[1], pixels[3]);
            out[2] = OverWhite(pixels[2], pixels[3]);
        }
        return;
    }
    // The sums are shared by libjxl's threads: one lock per stripe, whose pixels are summed
    // block by block.
    const size_t out_width = width_ / factor_;
    const std::lock_guard<std::mutex> lock(sums_lock_);
    uint32_t* sums = sums_.get() + (y / factor_) * out_width * 3;
    for (size_t i = 0; i < count;) {
        const size_t block = (x + i) / factor_;
        const size_t end = std::min(count, (block + 1) * factor_ - x);
        uint32_t r = 0, g = 0, b = 0;
        for (; i < end; ++i, pixels += in_step) {
            if (alpha_) {
                r += OverWhite(pixels[0], pixels[3]);
                g += OverWhite(pixels[1], pixels[3]);
                b += OverWhite(pixels[2], pixels[3]);
            } else {
                r += pixels[0];
                g += pixels[1];
                b += pixels[2];
            }
        }
        sums[block * 3] += r;
        sums[block * 3 + 1] += g;
        sums[block * 3 + 2] += b;
    }
}

void PictureRows::Restart() {
    if (sums_) std::fill_n(sums_.get(), pixels_->size, 0u);
    pixels_put_ = 0;
}

UniqueHandle PictureRows::Finish() {
    if (factor_ > 1 && pixels_) {
        // factor^2 * 255 plus half of factor^2 stays below 2^32 for factors up to 4096.
        const uint32_t count = factor_ * factor_;
        uint8_t* out = HandleBytes(pixels_);
        for (size_t i = 0; i < pixels_->size; ++i) {
            out[i] = static_cast<uint8_t>((sums_[i] + count / 2) / count);
        }
        sums_.reset();
    }
    return std::move(pixels_);
}

}  // namespace imgdll::jxl
