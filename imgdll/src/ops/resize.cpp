// ImgResize (bilinear), ImgResizeAveraged (area averaging when reducing) and ImgCropResize.
#include "ops/op_support.h"
#include "ops/resample.h"

#include "library_state.h"
#include "memory_handle.h"

#include <algorithm>

namespace imgdll::ops {
namespace {

// Checks a destination size without a buffer: 0 -> bad parameter, too large -> no memory.
bool CheckOutputSize(unsigned width, unsigned height) {
    if (width == 0 || height == 0) return Fail(IMG_ERR_BAD_PARAM) != 0;
    // Checked before any weights are built, so an impossible size fails without that work.
    if (!PixelBytes(width, height)) return Fail(IMG_ERR_NO_MEMORY) != 0;
    return true;
}

using AxisBuilder = std::optional<AxisWeights> (*)(unsigned, unsigned);

int ResizeWith(AxisBuilder build, const uint8_t* src, unsigned srcWidth, unsigned srcHeight,
               uint8_t* dst, unsigned dstWidth, unsigned dstHeight) {
    const auto srcBytes = CheckPicture(src, srcWidth, srcHeight);
    if (!srcBytes) return 0;
    const auto dstBytes = CheckPicture(dst, dstWidth, dstHeight);
    if (!dstBytes) return 0;
    // Resample writes output rows while other source rows are still to be read, so shared bytes
    // would change before their turn.
    if (Overlaps(src, *srcBytes, dst, *dstBytes)) return Fail(IMG_ERR_BAD_PARAM);
    // Each axis gets its own weights; a builder comes back empty only when allocation fails, hence
    // the single error code below.
    const auto columns = build(srcWidth, dstWidth);
    const auto rows = build(srcHeight, dstHeight);
    if (!columns || !rows) return Fail(IMG_ERR_NO_MEMORY);
    const SourceRegion region{src, size_t{srcWidth} * 3, srcWidth, srcHeight};
    const int result = Resample(region, dst, dstWidth, dstHeight, *columns, *rows);
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

}  // namespace
}  // namespace imgdll::ops

// Bilinear even when reducing: each output pixel reads at most two source pixels per axis. From 8
// to 2 pixels, output 0 mixes pixels 1 and 2 and output 1 mixes 5 and 6; the rest are not read.
extern "C" int ImgResize(const uint8_t* src, unsigned srcWidth, unsigned srcHeight, uint8_t* dst,
                         unsigned dstWidth, unsigned dstHeight) {
    using namespace imgdll::ops;
    return ResizeWith(BilinearAxis, src, srcWidth, srcHeight, dst, dstWidth, dstHeight);
}

// From 8 to 2 pixels, output 0 averages source pixels 0 to 3 with equal weights, so no source
// pixel is skipped.
extern "C" int ImgResizeAveraged(const uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                 uint8_t* dst, unsigned dstWidth, unsigned dstHeight) {
    using namespace imgdll::ops;
    return ResizeWith(AveragingAxis, src, srcWidth, srcHeight, dst, dstWidth, dstHeight);
}

extern "C" ImgHandle ImgCropResize(const uint8_t* src, unsigned width, unsigned height, int left,
                                   int top, int right, int bottom, unsigned newWidth,
                                   unsigned newHeight) {
    using namespace imgdll;
    using namespace imgdll::ops;
    if (!CheckPicture(src, width, height)) return nullptr;
    if (!CheckOutputSize(newWidth, newHeight)) return nullptr;

    // Clip the inclusive rectangle to the picture; an empty or inverted result is an error.
    const int64_t x0 = std::max<int64_t>(left, 0);
    // The 64-bit signed type keeps negative edges comparable with unsigned sizes. With width 100,
    // left -5 and right 120 become 0 and 99, giving a crop width of 100; left 100 stays above 99
    // and is refused.
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(right, int64_t{width} - 1);
    const int64_t y1 = std::min<int64_t>(bottom, int64_t{height} - 1);
    if (x0 > x1 || y0 > y1) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    const auto cropWidth = static_cast<unsigned>(x1 - x0 + 1);
    const auto cropHeight = static_cast<unsigned>(y1 - y0 + 1);

    // The method is chosen per axis: a 400x50 crop resized to 200x100 averages columns and
    // interpolates rows.
    const auto columns = AveragingAxis(cropWidth, newWidth);
    const auto rows = AveragingAxis(cropHeight, newHeight);
    if (!columns || !rows) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    UniqueHandle handle = NewRgbHandle(newWidth, newHeight);
    if (!handle) return nullptr;

    const size_t stride = size_t{width} * 3;
    // The stride stays that of the whole picture, because crop rows lie that far apart. With width
    // 100, x0 10 and y0 2, reading starts at byte 630.
    const SourceRegion region{src + size_t(y0) * stride + size_t(x0) * 3, stride, cropWidth,
                              cropHeight};
    const int result = Resample(region, HandleBytes(handle), newWidth, newHeight, *columns, *rows);
    if (result != IMG_ERR_NONE) return FailNull<ImgMemory>(result);
    Succeed();
    // Ownership passes to the caller only after resampling has succeeded.
    return handle.release();
}
