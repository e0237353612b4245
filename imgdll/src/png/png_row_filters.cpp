/*
 * Restores the samples of a PNG row from their filtered form and expands them to R G B.
 * UnfilterRow picks the template instance for the pixel distance and works in place; SamplesToRgb
 * then converts the restored row into a separate buffer, leaving the samples intact to serve as
 * `prior` for the next row. Rows must therefore be unfiltered from top to bottom.
 */
#include "png/png_row_filters.h"

#include "png/png_filter_types.h"

#include <cstring>

namespace imgdll::png {
namespace {

// The loops are written per pixel size so the compiler keeps the left pixel in registers.
template <unsigned kPixel>
void UndoAverage(uint8_t* row, const uint8_t* prior, size_t bytes) {
    const size_t first = bytes < kPixel ? bytes : kPixel;
    // The first pixel has no left neighbour, so the average is half the byte above.
    for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
    for (size_t i = kPixel; i < bytes; ++i) {
        // The left byte is already restored because the loop runs upwards. A stored 10 with 200 on
        // the left and 101 above becomes 10 + (301 >> 1) = 160; larger results wrap modulo 256.
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - kPixel] + prior[i]) >> 1));
    }
}

template <unsigned kPixel>
void UndoPaeth(uint8_t* row, const uint8_t* prior, size_t bytes) {
    const size_t first = bytes < kPixel ? bytes : kPixel;
    // With left and upper left counted as zero, the Paeth prediction is the byte above.
    for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
    for (size_t i = kPixel; i < bytes; ++i) {
        row[i] = static_cast<uint8_t>(row[i] +
                                      PaethPredictor(row[i - kPixel], prior[i], prior[i - kPixel]));
    }
}

template <unsigned kPixel>
void UndoSub(uint8_t* row, size_t bytes) {
    // The first pixel was stored unchanged; from there it is a running sum per channel. With
    // kPixel 1, the bytes 5, 3, 2 become 5, 8, 10.
    for (size_t i = kPixel; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - kPixel]);
}

template <unsigned kPixel>
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
    switch (filter) {
        case kFilterNone: return true;
        case kFilterSub: UndoSub<kPixel>(row, bytes); return true;
        case kFilterUp:
            for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            return true;
        case kFilterAverage: UndoAverage<kPixel>(row, prior, bytes); return true;
        case kFilterPaeth: UndoPaeth<kPixel>(row, prior, bytes); return true;
        // An unknown type leaves the row as it was.
        default: return false;
    }
}

}  // namespace

bool UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes,
                 unsigned pixelBytes) {
    switch (pixelBytes) {
        case 1: return Unfilter<1>(filter, row, prior, bytes);
        case 2: return Unfilter<2>(filter, row, prior, bytes);
        case 3: return Unfilter<3>(filter, row, prior, bytes);
        default: return Unfilter<4>(filter, row, prior, bytes);
    }
}

void SamplesToRgb(const RowSamples& layout, const uint8_t* samples, uint8_t* rgb) {
    const unsigned width = layout.width;
    switch (layout.colourType) {
        case kGrey:
            for (unsigned x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = samples[x];
            break;
        case kPalette:
            for (unsigned x = 0; x < width; ++x, rgb += 3) {
                // The sample is not checked against a palette size, so the table needs all 256
                // entries: sample 255 reads bytes 765 to 767.
                std::memcpy(rgb, layout.palette + size_t{samples[x]} * 3, 3);
            }
            break;
        case kGreyAlpha:
            for (unsigned x = 0; x < width; ++x, rgb += 3, samples += 2) {
                // Grey 0 at alpha 128 gives 255 - (255 * 128 + 127) / 255 = 127; alpha 0 gives
                // white and alpha 255 the grey itself.
                rgb[0] = rgb[1] = rgb[2] = OverWhite(samples[0], samples[1]);
            }
            break;
        case kRgba:
            for (unsigned x = 0; x < width; ++x, rgb += 3, samples += 4) {
                rgb[0] = OverWhite(samples[0], samples[3]);
                rgb[1] = OverWhite(samples[1], samples[3]);
                rgb[2] = OverWhite(samples[2], samples[3]);
            }
            break;
        default: std::memcpy(rgb, samples, size_t{width} * 3); break;
    }
}

}  // namespace imgdll::png
