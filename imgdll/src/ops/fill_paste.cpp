// ImgFill and ImgPaste.
#include "ops/op_support.h"

#include "library_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Each band fills its own first row pixel by pixel and copies that row over the rest of the band.
// No band reads rows that belong to another, so bands can run on different threads in any order.
extern "C" int ImgFill(uint8_t* rgb, unsigned width, unsigned height, int /*reserved*/,
                       ImgColorRef color) {
    using namespace imgdll;
    using namespace imgdll::ops;
    if (!CheckPicture(rgb, width, height)) return 0;
    const uint8_t pixel[3] = {IMG_GET_R(color), IMG_GET_G(color), IMG_GET_B(color)};
    const size_t rowBytes = size_t{width} * 3;
    const int result = RunRowBands(height, rowBytes, [&](unsigned first, unsigned end) {
        uint8_t* row = rgb + first * rowBytes;
        for (size_t i = 0; i < rowBytes; i += 3) std::memcpy(row + i, pixel, 3);
        for (unsigned y = first + 1; y < end; ++y) std::memcpy(rgb + y * rowBytes, row, rowBytes);
        return true;
    });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

extern "C" int ImgPaste(uint8_t* dst, unsigned dstWidth, unsigned dstHeight, const uint8_t* src,
                        unsigned srcWidth, unsigned srcHeight, int x, int y, double opacity) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto dstBytes = CheckPicture(dst, dstWidth, dstHeight);
    if (!dstBytes) return 0;
    const auto srcBytes = CheckPicture(src, srcWidth, srcHeight);
    if (!srcBytes) return 0;
    if (!(opacity >= 0.0 && opacity <= 1.0)) return Fail(IMG_ERR_BAD_PARAM);  // NaN too
    const auto d = reinterpret_cast<uintptr_t>(dst);
    const auto s = reinterpret_cast<uintptr_t>(src);
    // The byte ranges are half-open, so buffers that merely touch end to end are accepted. Shared
    // bytes are refused because one band could overwrite source bytes that another has yet to
    // read.
    if (d < s + *srcBytes && s < d + *dstBytes) return Fail(IMG_ERR_BAD_PARAM);

    // The part of src that lands inside dst, in dst coordinates: [x0, x1) x [y0, y1).
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    // The sum is taken in 64 bits, since x + srcWidth can go beyond 32 bits. With x = -2, srcWidth
    // = 5 and dstWidth = 10 the columns are [0, 3), a span of 9 bytes.
    const int64_t x1 = std::min<int64_t>(int64_t{x} + srcWidth, dstWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + srcHeight, dstHeight);
    if (x0 >= x1 || y0 >= y1) {
        // Nothing overlaps: a valid paste that changes nothing.
        return ReportProgress(0, 1) && ReportProgress(1, 1) ? Succeed() : Fail(IMG_ERR_CANCELLED);
    }
    const size_t span = size_t(x1 - x0) * 3;
    const size_t dstRow = size_t{dstWidth} * 3;
    const size_t srcRow = size_t{srcWidth} * 3;
    // y0 - y and x0 - x count the source rows and columns cut off above and to the left. They are
    // never negative, and x = -2 skips 2 pixels, or 6 bytes.
    const uint8_t* srcOrigin = src + size_t(y0 - y) * srcRow + size_t(x0 - x) * 3;
    uint8_t* dstOrigin = dst + size_t(y0) * dstRow + size_t(x0) * 3;
    // Opacity in 1/65536 steps; 0 and 1 are exact.
    const uint32_t alpha = static_cast<uint32_t>(std::lround(opacity * 65536.0));
    const unsigned rows = static_cast<unsigned>(y1 - y0);
    const int result = RunRowBands(rows, span, [&](unsigned first, unsigned end) {
        for (unsigned row = first; row < end; ++row) {
            const uint8_t* in = srcOrigin + row * srcRow;
            uint8_t* out = dstOrigin + row * dstRow;
            if (alpha == 65536) {
                std::memcpy(out, in, span);
            } else if (alpha != 0) {
                // The two weights add up to 65536, so the sum stays within 32 bits. At alpha
                // 32768, 100 in dst and 200 in src give 9863168 >> 16 = 150.
                for (size_t i = 0; i < span; ++i) {
                    out[i] = static_cast<uint8_t>(
                        (out[i] * (65536 - alpha) + in[i] * alpha + 32768) >> 16);
                }
            }
        }
        return true;
    });
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}
