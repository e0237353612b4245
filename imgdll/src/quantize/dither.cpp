#include "quantize/dither.h"

#include "ops/op_support.h"
#include "quantize/nearest_colour.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace imgdll::quantize {
namespace {

// Rows a band dithers on its own: long enough that its first rows (no carried error) are few.
constexpr unsigned kBandRows = 256;
// Errors are carried in sixteenths of a level, and at most this many levels are carried into a
// pixel, so that a run of colours far outside the palette does not smear across the picture.
constexpr int kMaxCarried = 48 * 16;

void DitherRows(const uint8_t* rgb, unsigned width, unsigned first, unsigned end,
                const NearestColour& nearest, const Palette& palette, uint8_t* indices) {
    // The errors carried into this row and into the next, with a spare column at each side.
    std::vector<int> thisRow((size_t{width} + 2) * 3), nextRow((size_t{width} + 2) * 3);
    for (unsigned y = first; y < end; ++y) {
        std::fill(nextRow.begin(), nextRow.end(), 0);
        const bool leftward = ((y - first) & 1u) != 0;
        const int step = leftward ? -1 : 1;
        const uint8_t* row = rgb + size_t{y} * width * 3;
        uint8_t* out = indices + size_t{y} * width;
        int* carried = thisRow.data();
        int* below = nextRow.data();
        for (unsigned i = 0; i < width; ++i) {
            const unsigned x = leftward ? width - 1 - i : i;
            const ptrdiff_t at = (ptrdiff_t{x} + 1) * 3;  // this pixel's column in the error rows
            int wanted[3];
            for (int k = 0; k < 3; ++k) {
                const int error = std::clamp(carried[at + k], -kMaxCarried, kMaxCarried);
                wanted[k] = ops::ClampToByte(row[size_t{x} * 3 + k] + ((error + 8) >> 4));
            }
            const uint8_t index = nearest.IndexOf(wanted[0], wanted[1], wanted[2]);
            out[x] = index;
            const Colour& got = palette.entries[index];
            const int error[3] = {wanted[0] - got.red, wanted[1] - got.green, wanted[2] - got.blue};
            const ptrdiff_t ahead = at + step * 3, behind = at - step * 3;
            for (int k = 0; k < 3; ++k) {
                carried[ahead + k] += error[k] * 7;
                below[behind + k] += error[k] * 3;
                below[at + k] += error[k] * 5;
                below[ahead + k] += error[k];
            }
        }
        std::swap(thisRow, nextRow);
    }
}

}  // namespace

int DitherToPalette(const uint8_t* rgb, unsigned width, unsigned height, const Palette& palette,
                    uint8_t* indices, const std::function<bool(unsigned rowsDone)>& progress) {
    try {
        // A finer table costs more to build than a small picture saves with it.
        const size_t pixels = size_t{width} * height;
        const NearestColour nearest(palette, pixels >= (size_t{1} << 20) ? 5 : 4);
        return ops::RunFixedRowBands(
            height, kBandRows, size_t{width} * 3,
            [&](unsigned first, unsigned end) {
                try {
                    DitherRows(rgb, width, first, end, nearest, palette, indices);
                } catch (const std::bad_alloc&) {
                    return false;
                }
                return true;
            },
            progress);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

}  // namespace imgdll::quantize
