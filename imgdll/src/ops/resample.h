// Separable resampling with exact integer weights: area averaging (box coverage with fractional
// edge weights) and pixel-centre aligned bilinear interpolation, chosen per axis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace imgdll::ops {

// For every destination index along one axis, the source indices it reads and their weights.
// The weights of each index sum to `total`.
struct AxisWeights {
    std::vector<uint32_t> first;   // first source index read by destination index j
    std::vector<uint32_t> offset;  // weights of j are weights[offset[j]] .. weights[offset[j+1]-1]
    std::vector<uint32_t> weights;
    uint32_t total = 1;

    unsigned Count(unsigned j) const { return offset[j + 1] - offset[j]; }
    const uint32_t* WeightsOf(unsigned j) const { return weights.data() + offset[j]; }
};

// Area averaging from `source` to `destination` <= `source` pixels: destination pixel j covers
// source span [j*s/d, (j+1)*s/d) and each source pixel counts with the part it covers.
std::optional<AxisWeights> BoxAxis(unsigned source, unsigned destination);
// Bilinear interpolation with pixel centres aligned: destination j samples source position
// (j + 0.5) * s / d - 0.5, clamped at the borders.
std::optional<AxisWeights> BilinearAxis(unsigned source, unsigned destination);
// Box when reducing, bilinear when enlarging, plain copy when equal.
std::optional<AxisWeights> AveragingAxis(unsigned source, unsigned destination);

// A picture region to read from: `width` x `height` pixels, rows `stride` bytes apart.
struct SourceRegion {
    const uint8_t* pixels;
    size_t stride;
    unsigned width;
    unsigned height;
};

// Resamples the region into dst (dstWidth x dstHeight x 3 bytes) with the given weights, rows
// in parallel; returns IMG_ERR_NONE, IMG_ERR_CANCELLED or IMG_ERR_NO_MEMORY.
int Resample(const SourceRegion& src, uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
             const AxisWeights& columns, const AxisWeights& rows);

}  // namespace imgdll::ops
