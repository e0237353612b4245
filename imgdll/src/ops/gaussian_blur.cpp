/*
 * Turns a sigma into integer weights and blurs a picture with them one row at a time. A RowBlurrer
 * copies the kernel but only points at the source pixels, which must outlive it. Ready() has to be
 * true before the first BlurRow, because the scratch row is allocated without throwing.
 */
#include "ops/gaussian_blur.h"

#include "ops/pixel_kernels.h"

#include <algorithm>
#include <cmath>
#include <new>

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
    // The centre absorbs the rounding error of the sides, which keeps the sum at exactly 256.
    // Sigma 0.3 gives radius 1, side weights of 1 and a centre of 254.
    kernel.weights[0] = static_cast<uint16_t>(256 - 2 * sideSum);
    // Drop outer taps that rounded to zero.
    while (kernel.radius > 1 && kernel.weights[kernel.radius] == 0) --kernel.radius;
    return kernel;
}

RowBlurrer::RowBlurrer(const uint8_t* src, unsigned width, unsigned height,
                       const BlurKernel& kernel)
    : m_src(src), m_height(height), m_kernel(kernel), m_rowBytes(size_t{width} * 3) {
    m_scratch.reset(new (std::nothrow) uint16_t[m_rowBytes + 6 * size_t(kernel.radius)]);
}

void RowBlurrer::BlurRow(unsigned y, uint8_t* out) {
    const int r = m_kernel.radius;
    const uint8_t* rows[2 * kMaxBlurRadius + 1];
    for (int k = -r; k <= r; ++k) {
        // Rows beyond the top or bottom repeat the edge row: for y = 0 and r = 2 the indices are
        // 0, 0, 0, 1, 2.
        const long index = std::clamp<long>(long(y) + k, 0, long(m_height) - 1);
        rows[k + r] = m_src + size_t(index) * m_rowBytes;
    }
    ops::BlurRow(rows, r, m_kernel.weights.data(), m_rowBytes, m_scratch.get(), out);
}

}  // namespace imgdll::ops
