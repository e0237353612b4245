// The parsed description of a device-independent bitmap: header fields, bit masks, colour
// table and where the bits are.
#pragma once

#include "codec_io/byte_view.h"
#include "codec_io/indexed_rows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace imgdll::bmp {

enum class DibCoding { kRgb, kBitFields, kRle8, kRle4, kRle24 };

struct DibLayout {
    unsigned width = 0;
    unsigned height = 0;
    bool topDown = false;
    unsigned bits = 0;
    DibCoding coding = DibCoding::kRgb;
    // Red, green, blue, alpha masks for kRgb (16/32 bit defaults) and kBitFields.
    std::array<uint32_t, 4> masks{};
    std::array<RgbColour, 256> palette{};
    unsigned paletteUsed = 0;  // entries read; indices at or above it are black
    size_t bitsOffset = 0;     // where the pixel data starts in the buffer
};

// Parses the header that starts at `headerPos`. `bitsOffset` is the file header's pixel
// offset, or nothing for a packed DIB (the bits follow the colour table). Returns
// IMG_ERR_NONE, IMG_ERR_BAD_BMP or IMG_ERR_NO_MEMORY (over IMG_MAX_PIXELS).
int ParseDibLayout(const ByteView& bytes, size_t headerPos, std::optional<uint64_t> bitsOffset,
                   DibLayout& layout);

// Bytes per stored row (padded to four bytes); the layout's sizes keep it far below 2^40.
inline uint64_t DibStride(const DibLayout& layout) {
    return ((uint64_t{layout.width} * layout.bits + 31) / 32) * 4;
}

}  // namespace imgdll::bmp
