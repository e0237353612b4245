// ImgFilter3x3: a 3x3 convolution per selected channel, border pixels repeated.
#include "ops/op_support.h"
#include "ops/pixel_kernels.h"

#include "library_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace imgdll::ops {
namespace {

constexpr std::array<unsigned char, 3> kChannelBits = {IMG_CHANNEL_RED, IMG_CHANNEL_GREEN,
                                                       IMG_CHANNEL_BLUE};

uint8_t RoundToByte(double value) {
    if (!(value > 0.0)) return 0;  // also NaN
    if (value >= 255.0) return 255;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is positive here
    return static_cast<uint8_t>(value + 0.5);
}

// With only the centre coefficient set, each channel maps through a table of 256 entries.
bool IsCentreOnly(const double* coefficients) {
    for (int i = 0; i < 9; ++i) {
        if (i != 4 && coefficients[i] != 0.0) return false;
    }
    return true;
}

// A centre-only table that is a rounded fixed-point product: entry v is
// min(255, (v * multiplier + half) >> shift).
struct FixedPointScale {
    uint32_t multiplier;
    unsigned shift;
};

// The fixed-point form that gives exactly `table`, where one exists (the tables of plain scales
// mostly have one; a table whose double products round the other way at a tie has none).
std::optional<FixedPointScale> FixedPointFor(const std::array<uint8_t, 256>& table, double scale) {
    if (!(scale > 0.0)) return std::nullopt;
    for (unsigned shift = 8; shift <= 22; ++shift) {
        const double exact = std::ldexp(scale, static_cast<int>(shift));
        for (const double candidate : {std::floor(exact), std::ceil(exact)}) {
            // 255 * multiplier + half must stay within 32 bits.
            if (candidate >= double(1U << 23)) continue;
            const auto multiplier = static_cast<uint32_t>(candidate);
            const uint32_t half = 1U << (shift - 1);
            bool same = true;
            for (uint32_t v = 0; v < 256 && same; ++v)
                same = std::min<uint32_t>(255, (v * multiplier + half) >> shift) == table[v];
            if (same) return FixedPointScale{multiplier, shift};
        }
    }
    return std::nullopt;
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int ImgFilter3x3(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                            unsigned char channelMask, double bias, double scale,
                            const double coefficients[9]) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto bytes = CheckPicture(src, width, height);
    if (!bytes) return 0;
    if (dst == nullptr || coefficients == nullptr || Overlaps(src, *bytes, dst, *bytes)) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    if (!std::isfinite(bias) || !std::isfinite(scale)) return Fail(IMG_ERR_BAD_PARAM);
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(coefficients[i])) return Fail(IMG_ERR_BAD_PARAM);
    }
    std::array<bool, 3> selected{};
    for (int c = 0; c < 3; ++c) selected[c] = (channelMask & kChannelBits[c]) != 0;

    const size_t rowBytes = size_t{width} * 3;
    int result;
    if (IsCentreOnly(coefficients)) {
        std::array<uint8_t, 256> table{};
        for (int v = 0; v < 256; ++v) table[v] = RoundToByte(bias + scale * coefficients[4] * v);
        // Every channel scaled by a plain factor: a fixed-point product that gives the table's
        // very bytes, many at a time.
        const std::optional<FixedPointScale> fixed =
            selected == std::array<bool, 3>{true, true, true} && bias == 0.0
                ? FixedPointFor(table, scale * coefficients[4])
                : std::nullopt;
        result = RunRowBands(height, rowBytes, [&](unsigned first, unsigned end) {
            if (fixed) {
                ScaleBytes(src + first * rowBytes, dst + first * rowBytes, (end - first) * rowBytes,
                           fixed->multiplier, fixed->shift);
                return true;
            }
            for (unsigned y = first; y < end; ++y) {
                const uint8_t* in = src + y * rowBytes;
                uint8_t* out = dst + y * rowBytes;
                for (size_t i = 0; i < rowBytes; i += 3) {
                    for (int c = 0; c < 3; ++c)
                        out[i + c] = selected[c] ? table[in[i + c]] : in[i + c];
                }
            }
            return true;
        });
    } else {
        std::array<double, 9> k;
        for (int i = 0; i < 9; ++i) k[i] = scale * coefficients[i];
        const double offset = bias;
        result = RunRowBands(height, rowBytes * 9, [&](unsigned first, unsigned end) {
            for (unsigned y = first; y < end; ++y) {
                const uint8_t* rows[3] = {src + (y == 0 ? 0 : y - 1) * rowBytes, src + y * rowBytes,
                                          src + (y + 1 == height ? y : y + 1) * rowBytes};
                uint8_t* out = dst + y * rowBytes;
                for (unsigned x = 0; x < width; ++x) {
                    const size_t cols[3] = {size_t{x == 0 ? x : x - 1} * 3, size_t{x} * 3,
                                            size_t{x + 1 == width ? x : x + 1} * 3};
                    for (int c = 0; c < 3; ++c) {
                        if (!selected[c]) {
                            out[cols[1] + c] = rows[1][cols[1] + c];
                            continue;
                        }
                        double sum = offset;
                        for (int ky = 0; ky < 3; ++ky) {
                            for (int kx = 0; kx < 3; ++kx)
                                sum += k[ky * 3 + kx] * rows[ky][cols[kx] + c];
                        }
                        out[cols[1] + c] = RoundToByte(sum);
                    }
                }
            }
            return true;
        });
    }
    if (result != IMG_ERR_NONE) return Fail(result);
    return Succeed();
}
