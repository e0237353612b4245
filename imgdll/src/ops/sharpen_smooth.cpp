// ImgSharpen (unsharp mask) and ImgSmooth (Gaussian blur), both over the separable fixed-point
// blur of gaussian_blur.h, rows in parallel.
#include "ops/gaussian_blur.h"
#include "ops/op_support.h"
#include "ops/pixel_kernels.h"

#include "library_state.h"

#include <cstring>

namespace imgdll::ops {
namespace {

// Strength at amount 100: a blur of sigma 1.6 px softens clearly without smearing detail away;
// the unsharp mask adds 125% of the detail above a 1.2 px blur, crisp with modest halos.
constexpr double kSmoothSigmaMin = 0.4;
constexpr double kSmoothSigmaMax = 1.6;
constexpr double kSharpenSigmaMin = 0.7;
constexpr double kSharpenSigmaMax = 1.2;
constexpr double kSharpenGainMax = 1.25;

// Common checks of both filters; the picture's size in bytes, or nothing after Fail().
std::optional<size_t> CheckFilterArguments(const uint8_t* src, const uint8_t* dst, unsigned width,
                                           unsigned height, int amount) {
    const auto bytes = CheckPicture(src, width, height);
    if (!bytes) return std::nullopt;
    if (dst == nullptr || amount < 0 || amount > 100 || Overlaps(src, *bytes, dst, *bytes)) {
        Fail(IMG_ERR_BAD_PARAM);
        return std::nullopt;
    }
    return bytes;
}

// Amount 0 copies, still reporting progress so a cancelling callback is honoured.
int CopyUnchanged(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height) {
    const size_t rowBytes = size_t{width} * 3;
    const int result = RunRowBands(height, rowBytes, [&](unsigned first, unsigned end) {
        std::memcpy(dst + first * rowBytes, src + first * rowBytes, (end - first) * rowBytes);
        return true;
    });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

// Blurs src into dst row by row; `finish(row_of_src, row_of_dst, bytes)` then turns each
// blurred row into the result in place.
template <typename Finish>
int BlurRows(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height, double sigma,
             Finish finish) {
    const BlurKernel kernel = GaussianKernel(sigma);
    const size_t rowBytes = size_t{width} * 3;
    const int result =
        RunRowBands(height, rowBytes * (kernel.radius + 2), [&](unsigned first, unsigned end) {
            RowBlurrer blurrer(src, width, height, kernel);
            if (!blurrer.Ready()) return false;
            for (unsigned y = first; y < end; ++y) {
                uint8_t* out = dst + y * rowBytes;
                blurrer.BlurRow(y, out);
                finish(src + y * rowBytes, out, rowBytes);
            }
            return true;
        });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int ImgSharpen(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                          int amount) {
    using namespace imgdll::ops;
    if (!CheckFilterArguments(src, dst, width, height, amount)) return 0;
    if (amount == 0) return CopyUnchanged(src, dst, width, height);
    const double strength = amount / 100.0;
    const double sigma = kSharpenSigmaMin + (kSharpenSigmaMax - kSharpenSigmaMin) * strength;
    // 8.8 fixed point; the product is never negative.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const int gain = static_cast<int>(kSharpenGainMax * strength * 256.0 + 0.5);
    return BlurRows(src, dst, width, height, sigma,
                    [gain](const uint8_t* original, uint8_t* row, size_t bytes) {
                        AddDetail(original, row, bytes, gain);
                    });
}

extern "C" int ImgSmooth(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                         int amount) {
    using namespace imgdll::ops;
    if (!CheckFilterArguments(src, dst, width, height, amount)) return 0;
    if (amount == 0) return CopyUnchanged(src, dst, width, height);
    const double sigma = kSmoothSigmaMin + (kSmoothSigmaMax - kSmoothSigmaMin) * amount / 100.0;
    return BlurRows(src, dst, width, height, sigma, [](const uint8_t*, uint8_t*, size_t) {});
}
