// The five row filters of the format, shared by the reader, which undoes them, and the writer,
// which chooses and applies them.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace imgdll::png {

enum RowFilter : uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };
constexpr int kRowFilterCount = 5;

// Which of left, above and upper left lies closest to left + above - upper left; ties go in
// that order. Written on 16-bit values so that the vectoriser takes it.
inline uint8_t PaethPredictor(uint8_t left, uint8_t above, uint8_t upperLeft) {
    const auto toLeft = static_cast<int16_t>(std::abs(int16_t(above) - int16_t(upperLeft)));
    const auto toAbove = static_cast<int16_t>(std::abs(int16_t(left) - int16_t(upperLeft)));
    const auto toUpperLeft =
        static_cast<int16_t>(std::abs(int16_t(left) + int16_t(above) - 2 * int16_t(upperLeft)));
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return left;
    return toAbove <= toUpperLeft ? above : upperLeft;
}

}  // namespace imgdll::png
