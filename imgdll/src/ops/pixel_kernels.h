// The hot per-row loops of the pixel operations. Each comes twice: a plain scalar form, which
// defines the result, and a form built with Highway for several instruction sets, of which the
// best one the processor runs is chosen at run time. Both give the very same bytes; the tests
// hold every vector form to its scalar reference.
#pragma once

#include "ops/resample.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgdll::ops {

// One row of the separable Gaussian blur in 8-bit fixed point. `rows` are the 2 * radius + 1
// source rows around the output row, top first (borders already repeated); `weights[k]` is the
// weight at distance k (1 <= radius <= 8), and the weights of all taps sum to 256, so no sum
// leaves 16 bits. Each pass rounds with (sum + 128) >> 8: first down the rows into a middle row
// in `scratch` (bytes + 6 * radius values), then along that row into `out`, a pixel's neighbours
// being 3 bytes away and the border pixels repeated. `bytes` is the row's length, 3 per pixel.
void BlurRowScalar(const uint8_t* const* rows, int radius, const uint16_t* weights, size_t bytes,
                   uint16_t* scratch, uint8_t* out);
void BlurRow(const uint8_t* const* rows, int radius, const uint16_t* weights, size_t bytes,
             uint16_t* scratch, uint8_t* out);

// Unsharp mask of one row: the blurred bytes in `row` become
// clamp(original + (((original - blurred) * gain + 128) >> 8)), gain in 8.8 fixed point.
void AddDetailScalar(const uint8_t* original, uint8_t* row, size_t bytes, int gain);
void AddDetail(const uint8_t* original, uint8_t* row, size_t bytes, int gain);

// Every byte v of `in` becomes min(255, (v * multiplier + 2^(shift-1)) >> shift) in `out`, the
// arithmetic in 32 bits (wrapping), 1 <= shift <= 31.
void ScaleBytesScalar(const uint8_t* in, uint8_t* out, size_t count, uint32_t multiplier,
                      unsigned shift);
void ScaleBytes(const uint8_t* in, uint8_t* out, size_t count, uint32_t multiplier, unsigned shift);

// The vertical pass of resampling: sums[i] = sum over k < count of weights[k] * row k's byte i,
// row k starting at firstRow + k * stride, in 32 bits (wrapping). With weights that sum to at
// most 2^16, as resampling's do, every sum stays below 2^24.
void SumRowsScalar(const uint8_t* firstRow, size_t stride, const uint32_t* weights, unsigned count,
                   size_t bytes, uint32_t* sums);
void SumRows(const uint8_t* firstRow, size_t stride, const uint32_t* weights, unsigned count,
             size_t bytes, uint32_t* sums);

// Elements the horizontal pass may read past the end of a row of vertical sums (never using
// them): a buffer of sums holds this many more, set to anything.
constexpr size_t kSumsSlack = 4;

// The horizontal pass: destination pixel x takes the columns.Count(x) pixels of `sums` from
// columns.first[x] on, each channel with its weight; the weighted sum s, in 64 bits, becomes
// (s + total / 2) / total, truncated to a byte. Writes dstWidth pixels to out. `sums` covers the
// source row plus kSumsSlack. The vector form needs sums below 2^24, column weights of at most
// 2^16 and a total of at most 2^32, which resampling's weights give.
void SumColumnsScalar(const uint32_t* sums, const AxisWeights& columns, uint64_t total,
                      unsigned dstWidth, uint8_t* out);
void SumColumns(const uint32_t* sums, const AxisWeights& columns, uint64_t total, unsigned dstWidth,
                uint8_t* out);

// For tests: the instruction sets the vector forms were built for that this processor runs,
// best first, as Highway's target bits; their names; and a way to make the vector forms run on
// just one of them (0 goes back to the best one).
std::vector<int64_t> VectorTargets();
const char* VectorTargetName(int64_t target);
void UseVectorTarget(int64_t target);

}  // namespace imgdll::ops
