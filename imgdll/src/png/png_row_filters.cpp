#include "png/png_row_filters.h"

#include <cstdlib>
#include <cstring>

namespace imgdll::png {
namespace {

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The neighbour (left, above, upper left) closest to left + above - upper left; ties go in
// that order.
inline uint8_t PaethPredictor(int left, int above, int upperLeft) {
    const int p = left + above - upperLeft;
    const int toLeft = std::abs(p - left);
    const int toAbove = std::abs(p - above);
    const int toUpperLeft = std::abs(p - upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return static_cast<uint8_t>(left);
    if (toAbove <= toUpperLeft) return static_cast<uint8_t>(above);
    return static_cast<uint8_t>(upperLeft);
}

// The loops are written per pixel size so the compiler keeps the left pixel in registers.
template <unsigned kPixel>
void UndoAverage(uint8_t* row, const uint8_t* prior, size_t bytes) {
    const size_t first = bytes < kPixel ? bytes : kPixel;
    for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
    for (size_t i = kPixel; i < bytes; ++i) {
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - kPixel] + prior[i]) >> 1));
    }
}

template <unsigned kPixel>
void UndoPaeth(uint8_t* row, const uint8_t* prior, size_t bytes) {
    const size_t first = bytes < kPixel ? bytes : kPixel;
    for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
    for (size_t i = kPixel; i < bytes; ++i) {
        row[i] = static_cast<uint8_t>(row[i] +
                                      PaethPredictor(row[i - kPixel], prior[i], prior[i - kPixel]));
    }
}

template <unsigned kPixel>
void UndoSub(uint8_t* row, size_t bytes) {
    for (size_t i = kPixel; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - kPixel]);
}

template <unsigned kPixel>
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
    switch (filter) {
        case kNone: return true;
        case kSub: UndoSub<kPixel>(row, bytes); return true;
        case kUp:
            for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            return true;
        case kAverage: UndoAverage<kPixel>(row, prior, bytes); return true;
        case kPaeth: UndoPaeth<kPixel>(row, prior, bytes); return true;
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
                std::memcpy(rgb, layout.palette + size_t{samples[x]} * 3, 3);
            }
            break;
        case kGreyAlpha:
            for (unsigned x = 0; x < width; ++x, rgb += 3, samples += 2) {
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
