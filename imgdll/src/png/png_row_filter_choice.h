// The writing side of the row filters: a row of samples becomes the filter type byte and the
// filtered bytes the file stores, with the usual adaptive choice among the five filters.
#pragma once

#include "png/png_filter_types.h"

#include <cstddef>
#include <cstdint>

namespace imgdll::png {

// Writes `filter` (one of RowFilter) and then `row`'s `bytes` samples filtered with it to
// `out` (bytes + 1, not overlapping the inputs). `prior` holds the samples of the row above
// (zeros above the first row); `pixelBytes` (1 or 3) is the distance to the pixel on the left.
void FilterRow(uint8_t filter, const uint8_t* row, const uint8_t* prior, size_t bytes,
               unsigned pixelBytes, uint8_t* out);

// The same with the filter whose bytes, read as signed, have the smallest sum of magnitudes
// (the lowest type on a tie), which suits photographs and drawings alike. Returns the filter.
uint8_t FilterRowAdaptive(const uint8_t* row, const uint8_t* prior, size_t bytes,
                          unsigned pixelBytes, uint8_t* out);

}  // namespace imgdll::png
