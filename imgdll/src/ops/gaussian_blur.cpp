#include "ops/gaussian_blur.h"

#include "ops/op_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The inner loops are written for the auto-vectoriser, which GCC runs only from -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace imgdll::ops {

BlurKernel GaussianKernel(double sigma) {
    BlurKernel kernel;
    sigma = std::clamp(sigma, 0.3, kMaxBlurRadius / 3.0);
    kernel.radius = std::clamp(static_cast<int>(std::ceil(3.0 * sigma)), 1, kMaxBlurRadius);
    std::array<double, kMaxBlurRadius + 1> exact{};
    double total = 0.0;
    for (int k = 0; k <= kernel.radius; ++k) {
        exact[k] = std::exp(-(k * k) / (2.0 * sigma * sigma));
        total += k == 0 ? exact[k] : 2.0 * exact[k];
    }
    int sideSum = 0;
    for (int k = 1; k <= kernel.radius; ++k) {
        kernel.weights[k] = static_cast<uint16_t>(std::lround(256.0 * exact[k] / total));
        sideSum += kernel.weights[k];
    }
    kernel.weights[0] = static_cast<uint16_t>(256 - 2 * sideSum);
    // Drop outer taps that rounded to zero.
    while (kernel.radius > 1 && kernel.weights[kernel.radius] == 0) --kernel.radius;
    return kernel;
}

RowBlurrer::RowBlurrer(const uint8_t* src, unsigned width, unsigned height,
                       const BlurKernel& kernel)
    : m_src(src), m_height(height), m_kernel(kernel), m_rowBytes(size_t{width} * 3) {
    m_padded.reset(new (std::nothrow) uint8_t[m_rowBytes + 6 * size_t(kernel.radius)]);
    m_sums.reset(new (std::nothrow) uint16_t[m_rowBytes]);
}

namespace {

// One row of the blur. `rows` are the 2r+1 source rows around the output row (borders repeated),
// `padded` has room for r pixels either side of a row. Kept local to this file: clang resolves
// multi-versioned functions only within their translation unit.
IMGDLL_VECTOR_CLONES void BlurOneRow(const uint8_t* const* rows, int r, const uint16_t* w, size_t n,
                                     uint16_t* sums, uint8_t* padded, uint8_t* out) {
    uint8_t* middle = padded + 3 * r;
    // Both passes work on chunks of the row small enough to keep the sums in the first-level
    // cache. Taps at equal distance share a weight, so their pixels are added first.
    constexpr size_t kChunk = 2048;
    for (size_t c0 = 0; c0 < n; c0 += kChunk) {
        const size_t c1 = std::min(n, c0 + kChunk);
        const uint8_t* centre = rows[r];
        for (size_t i = c0; i < c1; ++i) sums[i] = static_cast<uint16_t>(w[0] * centre[i]);
        for (int k = 1; k <= r; ++k) {
            const uint8_t* above = rows[r - k];
            const uint8_t* below = rows[r + k];
            const uint16_t wk = w[k];
            for (size_t i = c0; i < c1; ++i) {
                sums[i] = static_cast<uint16_t>(sums[i] + wk * uint16_t(above[i] + below[i]));
            }
        }
        for (size_t i = c0; i < c1; ++i) middle[i] = static_cast<uint8_t>((sums[i] + 128) >> 8);
    }
    // Repeat the border pixels so the horizontal pass needs no bounds checks.
    for (int k = 0; k < r; ++k) {
        std::memcpy(padded + 3 * k, middle, 3);
        std::memcpy(middle + n + 3 * k, middle + n - 3, 3);
    }
    // Horizontal pass: the same channel of a neighbour is 3 bytes away.
    for (size_t c0 = 0; c0 < n; c0 += kChunk) {
        const size_t c1 = std::min(n, c0 + kChunk);
        for (size_t i = c0; i < c1; ++i) sums[i] = static_cast<uint16_t>(w[0] * middle[i]);
        for (int k = 1; k <= r; ++k) {
            const uint8_t* left = middle - 3 * k;
            const uint8_t* right = middle + 3 * k;
            const uint16_t wk = w[k];
            for (size_t i = c0; i < c1; ++i) {
                sums[i] = static_cast<uint16_t>(sums[i] + wk * uint16_t(left[i] + right[i]));
            }
        }
        for (size_t i = c0; i < c1; ++i) out[i] = static_cast<uint8_t>((sums[i] + 128) >> 8);
    }
}

}  // namespace

void RowBlurrer::BlurRow(unsigned y, uint8_t* out) {
    const int r = m_kernel.radius;
    const uint8_t* rows[2 * kMaxBlurRadius + 1];
    for (int k = -r; k <= r; ++k) {
        const long index = std::clamp<long>(long(y) + k, 0, long(m_height) - 1);
        rows[k + r] = m_src + size_t(index) * m_rowBytes;
    }
    BlurOneRow(rows, r, m_kernel.weights.data(), m_rowBytes, m_sums.get(), m_padded.get(), out);
}

}  // namespace imgdll::ops
