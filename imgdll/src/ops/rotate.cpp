// ImgRotate: quarter turns clockwise in place, through a copy of the picture so a cancelled turn
// can put the picture back as it was.
#include "ops/op_support.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace imgdll::ops {
namespace {

enum RotationCode { kQuarter = 0, kHalf = 1, kThreeQuarters = 2 };

int Rotate(uint8_t* rgb, unsigned width, unsigned height, size_t bytes, int code) {
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[bytes]);
    if (!copy) return Fail(IMG_ERR_NO_MEMORY);
    std::memcpy(copy.get(), rgb, bytes);
    const uint8_t* src = copy.get();
    const size_t srcRow = size_t{width} * 3;
    const bool quarter = code != kHalf;
    const unsigned outWidth = quarter ? height : width;
    const unsigned outHeight = quarter ? width : height;
    const size_t outRow = size_t{outWidth} * 3;

    // Output pixel (x, y) comes from source pixel (sx, sy):
    //   90:  (y, h-1-x)   180: (w-1-x, h-1-y)   270: (w-1-y, x)
    // Tiles of columns keep both the rows read and the rows written in cache.
    constexpr unsigned kTile = 64;
    const int result = RunRowBands(outHeight, outRow, [&](unsigned first, unsigned end) {
        for (unsigned x0 = 0; x0 < outWidth; x0 += kTile) {
            const unsigned x1 = std::min(outWidth, x0 + kTile);
            for (unsigned y = first; y < end; ++y) {
                uint8_t* out = rgb + y * outRow;
                for (unsigned x = x0; x < x1; ++x) {
                    const uint8_t* in;
                    if (code == kQuarter) {
                        in = src + (height - 1 - x) * srcRow + size_t{y} * 3;
                    } else if (code == kHalf) {
                        in = src + (height - 1 - y) * srcRow + size_t{width - 1 - x} * 3;
                    } else {
                        in = src + x * srcRow + size_t{width - 1 - y} * 3;
                    }
                    std::memcpy(out + size_t{x} * 3, in, 3);
                }
            }
        }
        return true;
    });
    if (result != IMG_ERR_NONE) {
        std::memcpy(rgb, copy.get(), bytes);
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
