// The scalar forms of the pixel kernels: the reference the vector forms are held to, written
// for reading rather than speed.
#include "ops/op_support.h"
#include "ops/pixel_kernels.h"

#include <algorithm>
#include <cstddef>

namespace imgdll::ops {
namespace {

// (sum + 128) >> 8 of the taps at one place: tap(0) with weights[0], tap(-k) and tap(k) with
// weights[k], summed in 16 bits.
template <typename Tap>
uint16_t BlurTaps(int radius, const uint16_t* weights, Tap tap) {
    // The weights sum to 256, so the largest sum is 255 * 256 = 65280. Adding 128 gives 65408,
    // which still shifts down to 255.
    auto sum = static_cast<uint16_t>(weights[0] * tap(0));
    for (int k = 1; k <= radius; ++k) {
        const auto pair = static_cast<uint16_t>(tap(-k) + tap(k));
        sum = static_cast<uint16_t>(sum + weights[k] * pair);
    }
    return static_cast<uint16_t>((sum + 128) >> 8);
}

}  // namespace

void BlurRowScalar(const uint8_t* const* rows, int radius, const uint16_t* weights, size_t bytes,
                   uint16_t* scratch, uint8_t* out) {
    // The 3 * radius values before middle leave room for the repeated left border pixels, so the
    // second pass can index below 0 without a bounds test.
    uint16_t* middle = scratch + 3 * radius;
    for (size_t i = 0; i < bytes; ++i)
        middle[i] = BlurTaps(radius, weights, [&](int k) { return rows[radius + k][i]; });
    for (int k = 1; k <= radius; ++k) {
        std::copy(middle, middle + 3, middle - 3 * k);
        // For k = 1 the copy lands directly after the row, at middle + bytes. Both border copies
        // need at least one whole pixel in the row.
        std::copy(middle + bytes - 3, middle + bytes, middle + bytes + 3 * (k - 1));
    }
    // Along the row the taps are the same channel of the neighbouring pixels.
    for (size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(
            BlurTaps(radius, weights, [&](int k) { return middle[ptrdiff_t(i) + 3 * k]; }));
    }
}

void AddDetailScalar(const uint8_t* original, uint8_t* row, size_t bytes, int gain) {
    for (size_t i = 0; i < bytes; ++i) {
        const int detail = int(original[i]) - int(row[i]);
        // With original 100, blurred 90 and gain 384, the detail 10 adds 3968 >> 8 = 15 and gives
        // 115. A blurred value of 110 gives -3712 >> 8 = -15, so 85; the shift rounds negative
        // values down.
        row[i] = ClampToByte(original[i] + ((detail * gain + 128) >> 8));
    }
}

void ScaleBytesScalar(const uint8_t* in, uint8_t* out, size_t count, uint32_t multiplier,
                      unsigned shift) {
    // A shift of 0 would make the shift count here wrap, hence the minimum of 1. With multiplier
    // 384 and shift 8, half is 128: 100 becomes 150, and 200 reaches 300 and is capped at 255.
    const uint32_t half = 1U << (shift - 1);
    for (size_t i = 0; i < count; ++i)
        out[i] =
            static_cast<uint8_t>(std::min<uint32_t>(255, (in[i] * multiplier + half) >> shift));
}

void SumRowsScalar(const uint8_t* firstRow, size_t stride, const uint32_t* weights, unsigned count,
                   size_t bytes, uint32_t* sums) {
    for (size_t i = 0; i < bytes; ++i) {
        uint32_t sum = 0;
        // Weights that sum to 65536 keep the result at or below 255 * 65536 = 16711680.
        for (unsigned k = 0; k < count; ++k) sum += weights[k] * firstRow[k * stride + i];
        sums[i] = sum;
    }
}

void SumColumnsScalar(const uint32_t* sums, const AxisWeights& columns, uint64_t total,
                      unsigned dstWidth, uint8_t* out) {
    const uint64_t half = total / 2;
    for (unsigned x = 0; x < dstWidth; ++x) {
        const unsigned count = columns.Count(x);
        const uint32_t* w = columns.WeightsOf(x);
        // columns.first counts pixels while sums holds three channel values per pixel, hence the
        // factor 3.
        const uint32_t* in = sums + size_t{columns.first[x]} * 3;
        // A weight of 2^16 times a sum near 2^24 is close to 2^40, too large for 32 bits.
        uint64_t r = 0, g = 0, b = 0;
        for (unsigned k = 0; k < count; ++k, in += 3) {
            r += uint64_t{w[k]} * in[0];
            g += uint64_t{w[k]} * in[1];
            b += uint64_t{w[k]} * in[2];
        }
        // Adding half rounds the quotient to nearest: r = 25 with total 10 gives 30 / 10 = 3. The
        // total must not be zero.
        out[0] = static_cast<uint8_t>((r + half) / total);
        out[1] = static_cast<uint8_t>((g + half) / total);
        out[2] = static_cast<uint8_t>((b + half) / total);
        out += 3;
    }
}

}  // namespace imgdll::ops
