// ImgRotate: quarter turns clockwise in place, through a copy of the picture so a cancelled turn
// can put the picture back as it was; ImgRotateInto: the same turns into another buffer.
#include "ops/op_support.h"

#include "library_state.h"
#include "memory_handle.h"

#include <algorithm>
#include <cstring>

namespace imgdll::ops {
namespace {

enum RotationCode { kQuarter = 0, kHalf = 1, kThreeQuarters = 2 };

// Output pixels per side of the square tiles a quarter turn walks: a tile's source rows and its
// output rows both stay in the first-level caches.
constexpr unsigned kTile = 64;

// Copies `count` pixels to consecutive places at `out`, taking them `step` bytes apart from `in`.
// All but the last move as 4-byte words (the fourth byte written is rewritten by the next pixel)
// where the word read stays below `inEnd`; the others move as 3 bytes.
inline void GatherPixels(uint8_t* out, const uint8_t* in, unsigned count, ptrdiff_t step,
                         const uint8_t* inEnd) {
    for (unsigned i = 1; i < count; ++i, out += 3, in += step) {
        if (in + 4 <= inEnd) {
            uint32_t word;
            std::memcpy(&word, in, 4);
            std::memcpy(out, &word, 4);
        } else {
            std::memcpy(out, in, 3);
        }
    }
    if (count != 0) std::memcpy(out, in, 3);
}

// Output rows [first, end) of a quarter turn (clockwise or not) of the w x h picture `src`.
// Output pixel (x, y) comes from source pixel (y, h-1-x) clockwise, (w-1-y, x) otherwise.
void TurnRows(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, bool clockwise,
              unsigned first, unsigned end) {
    const size_t srcRow = size_t{w} * 3;
    const uint8_t* srcEnd = src + srcRow * h;
    const size_t outRow = size_t{h} * 3;
    const auto rowStep = static_cast<ptrdiff_t>(srcRow);
    const ptrdiff_t step = clockwise ? -rowStep : rowStep;
    for (unsigned y0 = first; y0 < end; y0 += kTile) {
        const unsigned y1 = std::min(end, y0 + kTile);
        for (unsigned x0 = 0; x0 < h; x0 += kTile) {
            const unsigned x1 = std::min(h, x0 + kTile);
            for (unsigned y = y0; y < y1; ++y) {
                const size_t column = clockwise ? y : w - 1 - y;
                const size_t row = clockwise ? h - 1 - x0 : x0;
                const uint8_t* in = src + row * srcRow + column * 3;
                uint8_t* out = dst + y * outRow + size_t{x0} * 3;
                GatherPixels(out, in, x1 - x0, step, srcEnd);
            }
        }
    }
}

// Output rows [first, end) of a half turn: each is a source row read backwards.
void HalfTurnRows(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, unsigned first,
                  unsigned end) {
    const size_t row = size_t{w} * 3;
    const uint8_t* srcEnd = src + row * h;
    for (unsigned y = first; y < end; ++y) {
        const uint8_t* in = src + size_t{h - 1 - y} * row + row - 3;
        GatherPixels(dst + y * row, in, w, -3, srcEnd);
    }
}

// Turns the width x height picture `src` into `dst`, its own buffer of the same size, in bands.
int TurnInto(const uint8_t* src, unsigned width, unsigned height, int code, uint8_t* dst) {
    const bool quarter = code != kHalf;
    const unsigned outHeight = quarter ? width : height;
    const size_t outRow = size_t{quarter ? height : width} * 3;
    // Bands of about a tile's height: fewer, longer bands keep each tile whole.
    return RunRowBands(outHeight, outRow / 8, [&](unsigned first, unsigned end) {
        if (quarter)
            TurnRows(src, dst, width, height, code == kQuarter, first, end);
        else
            HalfTurnRows(src, dst, width, height, first, end);
        return true;
    });
}

int Rotate(uint8_t* rgb, unsigned width, unsigned height, size_t bytes, int code) {
    UniqueHandle copy(NewHandle(bytes));
    if (!copy) return Fail(IMG_ERR_NO_MEMORY);
    const uint8_t* src = HandleBytes(copy);
    std::memcpy(HandleBytes(copy), rgb, bytes);
    const int result = TurnInto(src, width, height, code, rgb);
    if (result != IMG_ERR_NONE) {
        std::memcpy(rgb, src, bytes);
        return Fail(result);
    }
    return Succeed();
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int ImgRotate(uint8_t* rgb, unsigned width, unsigned height, int code) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto bytes = CheckPicture(rgb, width, height);
    if (!bytes) return 0;
    if (code != kQuarter && code != kHalf && code != kThreeQuarters) return Fail(IMG_ERR_BAD_PARAM);
    return Rotate(rgb, width, height, *bytes, code);
}

extern "C" int ImgRotateInto(const uint8_t* src, unsigned width, unsigned height, int code,
                             uint8_t* dst) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto bytes = CheckPicture(src, width, height);
    if (!bytes) return 0;
    if (dst == nullptr || Overlaps(src, *bytes, dst, *bytes)) return Fail(IMG_ERR_BAD_PARAM);
    if (code != kQuarter && code != kHalf && code != kThreeQuarters) return Fail(IMG_ERR_BAD_PARAM);
    const int result = TurnInto(src, width, height, code, dst);
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}
