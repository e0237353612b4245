// Indexed pixels to R G B, as the BMP, PCX and GIF readers and the palette writers need them.
#pragma once

#include "imaging_library.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll {

struct RgbColour {
    uint8_t r = 0, g = 0, b = 0;
};

// The index of pixel `x` in a row packed `bits` (1, 2, 4 or 8) to the pixel, the leftmost pixel
// in the high bits of its byte.
inline unsigned PackedIndex(const uint8_t* row, size_t x, unsigned bits) {
    const unsigned perByte = 8 / bits;
    const unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

// Palette entry `index`, or black past the palette.
inline RgbColour ColourAt(std::span<const RgbColour> palette, size_t index) {
    return index < palette.size() ? palette[index] : RgbColour{};
}

// Writes `width` R G B pixels to `out`, pixel x in the colour of palette entry indexAt(x); an
// index past the palette is black.
template <typename IndexAt>
void PaletteToRgb(std::span<const RgbColour> palette, size_t width, IndexAt indexAt, uint8_t* out) {
    for (size_t x = 0; x < width; ++x, out += 3) {
        const RgbColour colour = ColourAt(palette, indexAt(x));
        out[0] = colour.r;
        out[1] = colour.g;
        out[2] = colour.b;
    }
}

// The first `colours` entries of a caller's palette as R G B bytes, the rest zero: the form the
// PNG and GIF encoders take.
inline std::array<uint8_t, IMG_PALETTE_ENTRIES * 3> PaletteBytes(const ImgPaletteEntry* palette,
                                                                 int colours) {
    std::array<uint8_t, IMG_PALETTE_ENTRIES * 3> bytes{};
    for (int i = 0; i < colours; ++i) {
        bytes[i * 3] = palette[i].red;
        bytes[i * 3 + 1] = palette[i].green;
        bytes[i * 3 + 2] = palette[i].blue;
    }
    return bytes;
}

}  // namespace imgdll
