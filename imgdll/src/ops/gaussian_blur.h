// A separable Gaussian blur in 8-bit fixed point, one output row at a time, so callers can
// combine the blurred row with the source (unsharp mask) without a picture-sized buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace imgdll::ops {

constexpr int kMaxBlurRadius = 8;

// Symmetric weights summing to exactly 256, so a flat picture stays flat.
struct BlurKernel {
    int radius = 0;
    std::array<uint16_t, kMaxBlurRadius + 1> weights{};  // [0] is the centre, [k] distance k
};

// Weights of a Gaussian of the given sigma (clamped so the kernel fits kMaxBlurRadius).
BlurKernel GaussianKernel(double sigma);

// Blurs single rows of one picture. Holds its own scratch row; one per thread.
class RowBlurrer {
public:
    RowBlurrer(const uint8_t* src, unsigned width, unsigned height, const BlurKernel& kernel);
    // False when the scratch row could not be allocated.
    bool Ready() const { return m_scratch != nullptr; }
    // Writes row y of the blurred picture (width x 3 bytes) to out.
    void BlurRow(unsigned y, uint8_t* out);

private:
    const uint8_t* m_src;
    unsigned m_height;
    BlurKernel m_kernel;
    size_t m_rowBytes;
    std::unique_ptr<uint16_t[]> m_scratch;  // vertically blurred row, `radius` pixels each side
};

}  // namespace imgdll::ops
