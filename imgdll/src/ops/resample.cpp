#include "ops/resample.h"

#include "imaging_library.h"
#include "ops/op_support.h"
#include "ops/pixel_kernels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace imgdll::ops {
namespace {

// Weights are kept exact while their total fits this; longer axes are rounded to it, so a
// vertical sum stays within 32 bits and a full sum within 64.
constexpr uint64_t kMaxTotal = uint64_t{1} << 16;

// Scales one index's weights to kMaxTotal, keeping their sum exact: each becomes the difference
// of the rounded running sums around it, so no weight is off by more than one unit, the
// rounding's errors never pile up along the index's pixels, and none goes below zero.
void Normalise(uint32_t* weights, unsigned count, uint64_t total) {
    uint64_t running = 0;
    uint64_t placed = 0;
    for (unsigned k = 0; k < count; ++k) {
        running += weights[k];
        const uint64_t upTo = (running * kMaxTotal + total / 2) / total;
        weights[k] = static_cast<uint32_t>(upTo - placed);
        placed = upTo;
    }
}

template <typename Build>
std::optional<AxisWeights> MakeAxis(unsigned destination, uint64_t total, Build build) {
    try {
        AxisWeights axis;
        axis.first.resize(destination);
        axis.offset.resize(size_t{destination} + 1);
        axis.total = static_cast<uint32_t>(std::min(total, kMaxTotal));
        for (unsigned j = 0; j < destination; ++j) {
            const size_t start = axis.weights.size();
            axis.offset[j] = static_cast<uint32_t>(start);
            axis.first[j] = build(j, axis.weights);
            if (total > kMaxTotal) {
                Normalise(axis.weights.data() + start,
                          static_cast<unsigned>(axis.weights.size() - start), total);
            }
        }
        axis.offset[destination] = static_cast<uint32_t>(axis.weights.size());
        return axis;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<AxisWeights> BoxAxis(unsigned source, unsigned destination) {
    // Units of 1/destination source pixel: source pixel i spans [i*d, (i+1)*d), destination
    // pixel j spans [j*s, (j+1)*s), so every overlap is an exact integer and the weights of one
    // destination pixel sum to s.
    const uint64_t s = source;
    const uint64_t d = destination;
    return MakeAxis(destination, s, [&](unsigned j, std::vector<uint32_t>& weights) {
        const uint64_t begin = j * s;
        const uint64_t end = begin + s;
        const uint64_t first = begin / d;
        const uint64_t last = (end + d - 1) / d;  // exclusive
        for (uint64_t i = first; i < last; ++i) {
            const uint64_t overlap = std::min(end, (i + 1) * d) - std::max(begin, i * d);
            weights.push_back(static_cast<uint32_t>(overlap));
        }
        return static_cast<uint32_t>(first);
    });
}

std::optional<AxisWeights> BilinearAxis(unsigned source, unsigned destination) {
    // Position (j + 0.5) * s / d - 0.5 = ((2j + 1) * s - d) / (2d): whole part and remainder in
    // units of 1/(2d) are exact.
    const int64_t s = source;
    const int64_t d = destination;
    return MakeAxis(destination, uint64_t(2 * d), [&](unsigned j, std::vector<uint32_t>& weights) {
        const int64_t numerator = (2 * int64_t{j} + 1) * s - d;
        if (numerator <= 0) {
            weights.push_back(static_cast<uint32_t>(2 * d));
            return uint32_t{0};
        }
        const int64_t whole = numerator / (2 * d);
        const int64_t fraction = numerator % (2 * d);
        if (whole >= s - 1) {
            weights.push_back(static_cast<uint32_t>(2 * d));
            return static_cast<uint32_t>(s - 1);
        }
        weights.push_back(static_cast<uint32_t>(2 * d - fraction));
        if (fraction != 0) weights.push_back(static_cast<uint32_t>(fraction));
        return static_cast<uint32_t>(whole);
    });
}

std::optional<AxisWeights> AveragingAxis(unsigned source, unsigned destination) {
    return destination <= source ? BoxAxis(source, destination) : BilinearAxis(source, destination);
}

namespace {

// True when every destination index takes the source index of the same number whole: the
// axis has as many pixels on both sides and no weight falls anywhere else.
bool IsIdentity(const AxisWeights& axis, unsigned source, unsigned destination) {
    if (source != destination) return false;
    for (unsigned j = 0; j < destination; ++j) {
        const uint32_t* w = axis.WeightsOf(j);
        for (unsigned k = 0; k < axis.Count(j); ++k) {
            if (w[k] != 0 && axis.first[j] + k != j) return false;
        }
    }
    return true;
}

}  // namespace

int Resample(const SourceRegion& src, uint8_t* dst, unsigned dst_width, unsigned dstHeight,
             const AxisWeights& columns, const AxisWeights& rows) {
    // Weights that take each pixel whole give the picture itself: copied row by row.
    if (IsIdentity(columns, src.width, dst_width) && IsIdentity(rows, src.height, dstHeight)) {
        const size_t rowBytes = size_t{dst_width} * 3;
        return RunRowBands(dstHeight, rowBytes, [&](unsigned first, unsigned end) {
            for (unsigned j = first; j < end; ++j)
                std::memcpy(dst + j * rowBytes, src.pixels + j * src.stride, rowBytes);
            return true;
        });
    }
    const size_t n = size_t{src.width} * 3;
    const uint64_t total = uint64_t{columns.total} * rows.total;
    const size_t rowsPerOutput = src.height / dstHeight + 2;
    const size_t dstRowBytes = size_t{dst_width} * 3;
    return RunRowBands(
        dstHeight, n * rowsPerOutput + dstRowBytes * 2, [&](unsigned first, unsigned end) {
            std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[n + kSumsSlack]());
            if (!sums) return false;
            for (unsigned j = first; j < end; ++j) {
                SumRows(src.pixels + rows.first[j] * src.stride, src.stride, rows.WeightsOf(j),
                        rows.Count(j), n, sums.get());
                SumColumns(sums.get(), columns, total, dst_width, dst + j * dstRowBytes);
            }
            return true;
        });
}

}  // namespace imgdll::ops
