// The rows of an 8-bit, non-interlaced PNG as the file stores them: the five row filters undone,
// and the samples turned into the R G B the reader hands out (grey repeated, palette looked up,
// alpha composited over white), exactly as libpng's expansion does it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgdll::png {

// Undoes the row's filter in place. `row` holds `bytes` samples after its filter byte `filter`;
// `prior` the unfiltered samples of the row above (zeros above the first row). `pixelBytes` is
// the distance to the pixel on the left. False for a filter type the format does not know.
bool UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes,
                 unsigned pixelBytes);

// The colour types of the format, as IHDR gives them.
enum PngColourType : int { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// How an unfiltered row becomes R G B.
struct RowSamples {
    int colourType = kGrey;
    unsigned width = 0;
    const uint8_t* palette = nullptr;  // 256 R G B entries, black past PLTE (colour type 3)
};

// `samples` in the file's layout to `rgb` (width x 3 bytes, not overlapping). kRgb samples are
// already R G B: callers use them as they are.
void SamplesToRgb(const RowSamples& layout, const uint8_t* samples, uint8_t* rgb);

// Alpha composited over white, as the reader shows transparent pixels.
inline uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>(255 - ((255 - colour) * alpha + 127) / 255);
}

}  // namespace imgdll::png
