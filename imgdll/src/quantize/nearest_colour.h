// The palette entry nearest to a colour (squared RGB distance; the lowest index on a tie), found
// among a few candidates: RGB space is cut into cubic cells, and each cell keeps the entries that
// can be nearest to some colour inside it. The answer is exact, never an approximation.
#pragma once

#include "quantize/palette.h"

#include <cstdint>
#include <vector>

namespace imgdll::quantize {

class NearestColour {
public:
    // `cellBits` bits of each channel select a cell (4: 16 x 16 x 16 cells, quick to build for
    // a small picture; 5: 32 x 32 x 32, fewer candidates per cell for a large one).
    NearestColour(const Palette& palette, unsigned cellBits);

    uint8_t IndexOf(int red, int green, int blue) const {
        const unsigned shift = 8 - m_cellBits;
        const unsigned cell = ((unsigned(red) >> shift) << (2 * m_cellBits)) |
                              ((unsigned(green) >> shift) << m_cellBits) |
                              (unsigned(blue) >> shift);
        // Distance and index packed in one key: the smallest key is the nearest entry, and
        // of equal distances the lowest index, without a branch per candidate.
        int best = INT32_MAX;
        for (uint32_t i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
            const int entry = m_candidates[i];
            const int dr = red - m_colours[entry][0];
            const int dg = green - m_colours[entry][1];
            const int db = blue - m_colours[entry][2];
            const int key = ((dr * dr + dg * dg + db * db) << 8) | entry;
            best = key < best ? key : best;
        }
        return static_cast<uint8_t>(best & 0xFF);
    }

private:
    unsigned m_cellBits;
    int m_colours[256][3] = {};
    std::vector<uint32_t> m_cellStart;  // cell c's candidates: [m_cellStart[c], m_cellStart[c+1])
    std::vector<uint8_t> m_candidates;
};

}  // namespace imgdll::quantize
