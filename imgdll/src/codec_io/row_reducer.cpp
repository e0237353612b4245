#include "codec_io/row_reducer.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace imgdll {

unsigned ReductionFactor(unsigned width, unsigned height, unsigned min_long_side) {
    const unsigned common = std::gcd(width, height);
    const unsigned long_side = std::max(width, height);
    unsigned best = 1;
    // Divisors come in pairs (d, common / d); d stays below 2^16.
    for (unsigned d = 1; uint64_t{d} * d <= common; ++d) {
        if (common % d != 0) continue;
        for (const unsigned k : {d, common / d}) {
            if (k > best && k <= kMaxReductionFactor && long_side / k >= min_long_side) best = k;
        }
    }
    return best;
}

int RowReducer::Begin(unsigned width, unsigned height, unsigned factor) {
    // A reduced read accepts exactly the pictures a full one does.
    if (!PixelBytes(width, height) || factor == 0 || width % factor != 0 || height % factor != 0) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    width_ = width;
    factor_ = factor;
    out_width_ = width / factor;
    out_height_ = height / factor;
    rows_in_block_ = 0;
    pixels_ = NewRgbHandle(out_width_, out_height_);
    if (!pixels_) return IMG_ERR_NO_MEMORY;
    if (factor == 1) return IMG_ERR_NONE;
    row_.reset(new (std::nothrow) uint8_t[size_t{width} * 3]);
    sums_.reset(new (std::nothrow) uint32_t[size_t{out_width_} * 3]());
    if (!row_ || !sums_) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

uint8_t* RowReducer::Row(unsigned y) {
    if (factor_ == 1) return HandleBytes(pixels_) + size_t{y} * width_ * 3;
    return row_.get();
}

void RowReducer::Done(unsigned y) {
    if (factor_ == 1) return;
    Accumulate(row_.get());
    if (++rows_in_block_ == factor_) EmitBlockRow(y / factor_);
}

void RowReducer::Add(unsigned y, const uint8_t* rgb) {
    if (factor_ == 1) {
        std::memcpy(Row(y), rgb, size_t{width_} * 3);
        return;
    }
    Accumulate(rgb);
    if (++rows_in_block_ == factor_) EmitBlockRow(y / factor_);
}

void RowReducer::Accumulate(const uint8_t* rgb) {
    uint32_t* sum = sums_.get();
    for (unsigned x = 0; x < out_width_; ++x, sum += 3) {
        uint32_t r = 0, g = 0, b = 0;
        for (unsigned i = 0; i < factor_; ++i, rgb += 3) {
            r += rgb[0];
            g += rgb[1];
            b += rgb[2];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
    }
}

void RowReducer::EmitBlockRow(unsigned out_row) {
    // factor^2 * 255 plus half of factor^2 stays below 2^32 for factors up to 4096.
    const uint32_t count = factor_ * factor_;
    const size_t samples = size_t{out_width_} * 3;
    uint8_t* out = HandleBytes(pixels_) + size_t{out_row} * samples;
    uint32_t* sums = sums_.get();
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<uint8_t>((sums[i] + count / 2) / count);
        sums[i] = 0;
    }
    rows_in_block_ = 0;
}

int BlockSums::Begin(unsigned width, unsigned height, unsigned factor) {
    if (!PixelBytes(width, height) || factor < 2 || width % factor != 0 || height % factor != 0) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    factor_ = factor;
    out_width_ = width / factor;
    out_height_ = height / factor;
    // Within IMG_MAX_PIXELS / 4, so the count cannot overflow.
    sums_.reset(new (std::nothrow) uint32_t[size_t{out_width_} * out_height_ * 3]());
    if (!sums_) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

void BlockSums::AddRow(unsigned y, const uint8_t* rgb) {
    uint32_t* sum = sums_.get() + size_t{y / factor_} * out_width_ * 3;
    for (unsigned x = 0; x < out_width_; ++x, sum += 3) {
        for (unsigned i = 0; i < factor_; ++i, rgb += 3) {
            sum[0] += rgb[0];
            sum[1] += rgb[1];
            sum[2] += rgb[2];
        }
    }
}

UniqueHandle BlockSums::Finish() {
    UniqueHandle pixels = NewRgbHandle(out_width_, out_height_);
    if (!pixels) return nullptr;
    const uint32_t count = factor_ * factor_;
    const size_t samples = size_t{out_width_} * out_height_ * 3;
    uint8_t* out = HandleBytes(pixels);
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<uint8_t>((sums_[i] + count / 2) / count);
    }
    sums_.reset();
    return pixels;
}

UniqueHandle ReduceWholePicture(UniqueHandle full, unsigned width, unsigned height,
                                unsigned factor) {
    if (factor == 1) return full;
    RowReducer rows;
    if (rows.Begin(width, height, factor) != IMG_ERR_NONE) return nullptr;
    const uint8_t* pixels = HandleBytes(full);
    for (unsigned y = 0; y < height; ++y) rows.Add(y, pixels + size_t{y} * width * 3);
    return rows.Release();
}

}  // namespace imgdll
