/*
 * Turns a row of samples into PNG filter output by measuring the five filters in one pass and then
 * writing the row with the cheapest. FilterRowAdaptive takes the sums from Sums, picks the
 * smallest and hands the row to FilterRow, which can also be called with a filter already chosen.
 * Measuring and writing both split the row into its first pixel, which goes through
 * FilterFirstByte, and the rest, so the long loops need no test for a missing left neighbour. No
 * state is kept between calls: the caller supplies the unfiltered row above each time.
 */
#include "png/png_row_filter_choice.h"

#include "ops/op_support.h"

#include <algorithm>
#include <array>
#include <cstring>

// The inner loops are written for the auto-vectoriser, which GCC runs only from -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace imgdll::png {
namespace {

// The magnitude of a filtered byte read as signed (128 for 0x80).
inline uint8_t Magnitude(uint8_t value) {
    // The cast wraps the negation modulo 256, so 0xFE compares 254 with 2 and gives 2, while 0x80
    // gives 128 either way.
    return std::min(value, static_cast<uint8_t>(0u - value));
}

inline uint8_t Average(uint8_t left, uint8_t above) {
    // The sum is taken as unsigned because it can reach 510: 255 and 254 give 509 and then 254,
    // where an 8-bit sum would have lost the carry.
    return static_cast<uint8_t>((unsigned{left} + above) >> 1);
}

using FilterSums = std::array<uint64_t, kRowFilterCount>;

// Adds each filter's sum of magnitudes over bytes [kPixel, bytes) of the row. The sums run in
// 32-bit lanes over stretches short enough not to overflow them.
template <unsigned kPixel>
[[gnu::always_inline]] inline void AddSums(const uint8_t* row, const uint8_t* prior, size_t bytes,
                                           FilterSums& sums) {
    constexpr size_t kStretch = size_t{1} << 22;  // 128 * 2^22 fits 32 bits
    // Starting at kPixel keeps i - kPixel inside the row. A row of one pixel or less skips the
    // loop, leaving the sums of the first pixel as they are.
    for (size_t begin = kPixel; begin < bytes; begin += kStretch) {
        const size_t end = std::min(bytes, begin + kStretch);
        uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
        for (size_t i = begin; i < end; ++i) {
            const uint8_t x = row[i], a = row[i - kPixel], b = prior[i], c = prior[i - kPixel];
            none += Magnitude(x);
            sub += Magnitude(static_cast<uint8_t>(x - a));
            up += Magnitude(static_cast<uint8_t>(x - b));
            average += Magnitude(static_cast<uint8_t>(x - Average(a, b)));
            paeth += Magnitude(static_cast<uint8_t>(x - PaethPredictor(a, b, c)));
        }
        // The 32-bit sums are emptied into the 64-bit totals after each stretch, so the length of
        // a row does not limit the result.
        sums[kFilterNone] += none;
        sums[kFilterSub] += sub;
        sums[kFilterUp] += up;
        sums[kFilterAverage] += average;
        sums[kFilterPaeth] += paeth;
    }
}

// The first pixel has no left neighbour (nor upper left): both count as zero.
inline uint8_t FilterFirstByte(uint8_t filter, uint8_t x, uint8_t b) {
    switch (filter) {
        case kFilterUp:
        // With left and upper left both zero, the Paeth predictor comes out as the byte above, so
        // the first pixel is filtered as by kFilterUp.
        case kFilterPaeth: return static_cast<uint8_t>(x - b);
        case kFilterAverage: return static_cast<uint8_t>(x - (b >> 1));
        default: return x;
    }
}

template <unsigned kPixel>
[[gnu::always_inline]] inline FilterSums Sums(const uint8_t* row, const uint8_t* prior,
                                              size_t bytes) {
    FilterSums sums{};
    // The bound by `bytes` keeps a row shorter than one pixel from being read past its end.
    for (size_t i = 0; i < std::min<size_t>(kPixel, bytes); ++i) {
        // The loop counter serves as both filter type and index into the sums, so the types must
        // run from 0 to kRowFilterCount - 1 without gaps.
        for (int f = 0; f < kRowFilterCount; ++f)
            sums[f] += Magnitude(FilterFirstByte(static_cast<uint8_t>(f), row[i], prior[i]));
    }
    AddSums<kPixel>(row, prior, bytes, sums);
    return sums;
}

template <unsigned kPixel>
[[gnu::always_inline]] inline void Filter(uint8_t filter, const uint8_t* row, const uint8_t* prior,
                                          size_t bytes, uint8_t* out) {
    const size_t head = std::min<size_t>(kPixel, bytes);
    // The left neighbour is read from `row`, never from `out`: the filters predict from original
    // samples, and writing over `row` would spoil the prediction of the next pixel.
    for (size_t i = 0; i < head; ++i) out[i] = FilterFirstByte(filter, row[i], prior[i]);
    switch (filter) {
        case kFilterSub:
            for (size_t i = kPixel; i < bytes; ++i)
                out[i] = static_cast<uint8_t>(row[i] - row[i - kPixel]);
            break;
        case kFilterUp:
            for (size_t i = kPixel; i < bytes; ++i)
                out[i] = static_cast<uint8_t>(row[i] - prior[i]);
            break;
        case kFilterAverage:
            for (size_t i = kPixel; i < bytes; ++i)
                out[i] = static_cast<uint8_t>(row[i] - Average(row[i - kPixel], prior[i]));
            break;
        case kFilterPaeth:
            for (size_t i = kPixel; i < bytes; ++i) {
                out[i] = static_cast<uint8_t>(
                    row[i] - PaethPredictor(row[i - kPixel], prior[i], prior[i - kPixel]));
            }
            break;
        // kFilterNone lands here: the first pixel was copied by the loop above, and the rest
        // follows unchanged.
        default:
            if (bytes > head) std::memcpy(out + head, row + head, bytes - head);
            break;
    }
}

// The template is forced inline, so its loops are compiled as part of this function, under
// IMGDLL_VECTOR_CLONES and with the pixel distance fixed at 3.
IMGDLL_VECTOR_CLONES FilterSums SumsOfRgb(const uint8_t* row, const uint8_t* prior, size_t bytes) {
    return Sums<3>(row, prior, bytes);
}
IMGDLL_VECTOR_CLONES FilterSums SumsOfBytes(const uint8_t* row, const uint8_t* prior,
                                            size_t bytes) {
    return Sums<1>(row, prior, bytes);
}
IMGDLL_VECTOR_CLONES void FilterRgb(uint8_t filter, const uint8_t* row, const uint8_t* prior,
                                    size_t bytes, uint8_t* out) {
    Filter<3>(filter, row, prior, bytes, out);
}
IMGDLL_VECTOR_CLONES void FilterBytes(uint8_t filter, const uint8_t* row, const uint8_t* prior,
                                      size_t bytes, uint8_t* out) {
    Filter<1>(filter, row, prior, bytes, out);
}

}  // namespace

void FilterRow(uint8_t filter, const uint8_t* row, const uint8_t* prior, size_t bytes,
               unsigned pixelBytes, uint8_t* out) {
    // The type byte comes first, so filtered byte i lands at out[i + 1] and the output is one byte
    // longer than the row.
    out[0] = filter;
    if (pixelBytes == 3)
        FilterRgb(filter, row, prior, bytes, out + 1);
    else
        FilterBytes(filter, row, prior, bytes, out + 1);
}

uint8_t FilterRowAdaptive(const uint8_t* row, const uint8_t* prior, size_t bytes,
                          unsigned pixelBytes, uint8_t* out) {
    const FilterSums sums =
        pixelBytes == 3 ? SumsOfRgb(row, prior, bytes) : SumsOfBytes(row, prior, bytes);
    // The position in the array is the filter type, and min_element returns the first of equal
    // minima: sums of 900, 400, 400, 700, 650 give 1, kFilterSub.
    const auto best =
        static_cast<uint8_t>(std::min_element(sums.begin(), sums.end()) - sums.begin());
    // The measuring pass stores no filtered bytes, so the row is filtered a second time here and
    // no buffers are needed for the four losing filters.
    FilterRow(best, row, prior, bytes, pixelBytes, out);
    return best;
}

}  // namespace imgdll::png
