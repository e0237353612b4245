/*
 * Builds the table that IndexOf searches: for each cell of RGB space, the palette entries that
 * could be nearest to a colour in it. The constructor visits the cells in the order of IndexOf's
 * cell numbers and appends their candidates to one shared list, with m_cellStart marking where
 * each begins.
 */
#include "quantize/nearest_colour.h"

#include <algorithm>
#include <cstdlib>

namespace imgdll::quantize {

NearestColour::NearestColour(const Palette& palette, unsigned cellBits) : m_cellBits(cellBits) {
    // An empty palette is treated as having entry 0, so IndexOf still finds a candidate.
    const unsigned count = std::max(1u, palette.count);
    for (unsigned i = 0; i < count; ++i) {
        m_colours[i][0] = palette.entries[i].red;
        m_colours[i][1] = palette.entries[i].green;
        m_colours[i][2] = palette.entries[i].blue;
    }
    const unsigned side = 1u << cellBits;
    const int width = 256 >> cellBits;  // levels per cell and channel
    const unsigned cells = side * side * side;
    m_cellStart.reserve(cells + 1);
    m_candidates.reserve(size_t{cells} * 8);
    std::vector<int> nearest(count);
    for (unsigned cell = 0; cell < cells; ++cell) {
        // The lowest level of each channel in the cell: with 4 bits, cell 0x123 starts at 16, 32,
        // 48.
        const int low[3] = {int(cell >> (2 * cellBits)) * width,
                            int((cell >> cellBits) & (side - 1)) * width,
                            int(cell & (side - 1)) * width};
        // An entry can be the nearest to a colour of the cell only when its distance to the
        // cell is within the smallest distance of any entry to the cell's farthest corner.
        int bound = INT32_MAX;
        for (unsigned i = 0; i < count; ++i) {
            int toCell = 0, toFarthest = 0;
            for (int k = 0; k < 3; ++k) {
                const int value = m_colours[i][k];
                const int lowEdge = low[k], highEdge = low[k] + width - 1;
                const int inside =
                    value < lowEdge ? lowEdge - value : (value > highEdge ? value - highEdge : 0);
                const int farthest =
                    std::max(std::abs(value - lowEdge), std::abs(value - highEdge));
                toCell += inside * inside;
                toFarthest += farthest * farthest;
            }
            // Kept for a second pass, since the bound is final only after the last entry.
            nearest[i] = toCell;
            bound = std::min(bound, toFarthest);
        }
        m_cellStart.push_back(static_cast<uint32_t>(m_candidates.size()));
        // The entry that set the bound passes its own test, so no cell is left empty.
        for (unsigned i = 0; i < count; ++i)
            if (nearest[i] <= bound) m_candidates.push_back(static_cast<uint8_t>(i));
    }
    // Closes the last cell, whose end IndexOf reads at cell + 1.
    m_cellStart.push_back(static_cast<uint32_t>(m_candidates.size()));
}

}  // namespace imgdll::quantize
