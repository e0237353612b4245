// The built-in 5x7 font that metafile text is drawn with: the metafile's fonts are not
// available, so text is shown legibly in one simple face, scaled to the font's height.
#pragma once

#include <array>
#include <cstdint>

namespace imgdll::wmf {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;

// Rows of the glyph of a character (bit 4 = leftmost column); characters outside printable
// ASCII show as a box.
const std::array<uint8_t, kGlyphRows>& Glyph(unsigned char character);

}  // namespace imgdll::wmf
