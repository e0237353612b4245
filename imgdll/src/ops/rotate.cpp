// ImgRotate: quarter turns clockwise in place.
#include "ops/op_support.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace imgdll::ops {
namespace {

enum RotationCode { kQuarter = 0, kHalf = 1, kThreeQuarters = 2 };

// 180 degrees: row y becomes row h-1-y with its pixels in reverse order; done in pairs of rows.
int RotateHalf(uint8_t* rgb, unsigned width, unsigned height) {
    const size_t row_bytes = size_t{width} * 3;
    const unsigned pairs = (height + 1) / 2;
    const int result = RunRowBands(pairs, row_bytes * 2, [&](unsigned first, unsigned end) {
        for (unsigned y = first; y < end; ++y) {
            uint8_t* top = rgb + y * row_bytes;
            uint8_t* bottom = rgb + (height - 1 - y) * row_bytes;
            if (top == bottom) {
                for (unsigned a = 0, b = width - 1; a < b; ++a, --b) {
                    for (int c = 0; c < 3; ++c) std::swap(top[a * 3 + c], top[b * 3 + c]);
                }
                continue;
            }
            for (unsigned x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    std::swap(top[size_t{x} * 3 + c], bottom[size_t{width - 1 - x} * 3 + c]);
                }
            }
        }
        return true;
    });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

// 90 or 270 degrees through a copy of the picture: the result is height x width.
int RotateQuarter(uint8_t* rgb, unsigned width, unsigned height, size_t bytes, bool clockwise) {
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[bytes]);
    if (!copy) return Fail(IMG_ERR_NO_MEMORY);
    std::memcpy(copy.get(), rgb, bytes);
    const uint8_t* src = copy.get();
    const size_t src_row = size_t{width} * 3;
    const unsigned out_width = height;
    const unsigned out_height = width;
    const size_t out_row = size_t{out_width} * 3;
    // Tiles keep both the rows read and the rows written in cache.
    constexpr unsigned kTile = 64;
    const int result = RunRowBands(out_height, out_row, [&](unsigned first, unsigned end) {
        for (unsigned x0 = 0; x0 < out_width; x0 += kTile) {
            const unsigned x1 = std::min(out_width, x0 + kTile);
            for (unsigned y = first; y < end; ++y) {
                uint8_t* out = rgb + y * out_row;
                for (unsigned x = x0; x < x1; ++x) {
                    // Output (x, y) comes from source (y, h-1-x) clockwise, (w-1-y, x) otherwise.
                    const uint8_t* in = clockwise
                        ? src + (height - 1 - x) * src_row + size_t{y} * 3
                        : src + x * src_row + size_t{width - 1 - y} * 3;
                    std::memcpy(out + size_t{x} * 3, in, 3);
                }
            }
        }
        return true;
    });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int ImgRotate(uint8_t* rgb, unsigned width, unsigned height, int code) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto bytes = CheckPicture(rgb, width, height);
    if (!bytes) return 0;
    switch (code) {
        case kQuarter: return RotateQuarter(rgb, width, height, *bytes, true);
        case kHalf: return RotateHalf(rgb, width, height);
        case kThreeQuarters: return RotateQuarter(rgb, width, height, *bytes, false);
        default: return Fail(IMG_ERR_BAD_PARAM);
    }
}
