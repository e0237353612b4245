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
    if (!PixelBytes(width, height)) return Fail(IMG_ERR_NO_MEMORY) != 0;
    return true;
}

using AxisBuilder = std::optional<AxisWeights> (*)(unsigned, unsigned);

int ResizeWith(AxisBuilder build, const uint8_t* src, unsigned src_width, unsigned src_height,
               uint8_t* dst, unsigned dst_width, unsigned dst_height) {
    const auto src_bytes = CheckPicture(src, src_width, src_height);
    if (!src_bytes) return 0;
    const auto dst_bytes = CheckPicture(dst, dst_width, dst_height);
    if (!dst_bytes) return 0;
    if (Overlaps(src, *src_bytes, dst, *dst_bytes)) return Fail(IMG_ERR_BAD_PARAM);
    const auto columns = build(src_width, dst_width);
    const auto rows = build(src_height, dst_height);
    if (!columns || !rows) return Fail(IMG_ERR_NO_MEMORY);
    const SourceRegion region{src, size_t{src_width} * 3, src_width, src_height};
    const int result = Resample(region, dst, dst_width, dst_height, *columns, *rows);
    return result == IMG_ERR_NONE ? Succeed() : Fail(result);
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int ImgResize(const uint8_t* src, unsigned src_width, unsigned src_height, uint8_t* dst,
                         unsigned dst_width, unsigned dst_height) {
    using namespace imgdll::ops;
    return ResizeWith(BilinearAxis, src, src_width, src_height, dst, dst_width, dst_height);
}

extern "C" int ImgResizeAveraged(const uint8_t* src, unsigned src_width, unsigned src_height,
                                 uint8_t* dst, unsigned dst_width, unsigned dst_height) {
    using namespace imgdll::ops;
    return ResizeWith(AveragingAxis, src, src_width, src_height, dst, dst_width, dst_height);
}

extern "C" ImgHandle ImgCropResize(const uint8_t* src, unsigned width, unsigned height, int left,
                                   int top, int right, int bottom, unsigned new_width,
                                   unsigned new_height) {
    using namespace imgdll;
    using namespace imgdll::ops;
    if (!CheckPicture(src, width, height)) return nullptr;
    if (!CheckOutputSize(new_width, new_height)) return nullptr;

    // Clip the inclusive rectangle to the picture; an empty or inverted result is an error.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(right, int64_t{width} - 1);
    const int64_t y1 = std::min<int64_t>(bottom, int64_t{height} - 1);
    if (x0 > x1 || y0 > y1) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    const auto crop_width = static_cast<unsigned>(x1 - x0 + 1);
    const auto crop_height = static_cast<unsigned>(y1 - y0 + 1);

    const auto columns = AveragingAxis(crop_width, new_width);
    const auto rows = AveragingAxis(crop_height, new_height);
    if (!columns || !rows) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    UniqueHandle handle = NewRgbHandle(new_width, new_height);
    if (!handle) return nullptr;

    const size_t stride = size_t{width} * 3;
    const SourceRegion region{src + size_t(y0) * stride + size_t(x0) * 3, stride, crop_width,
                              crop_height};
    const int result =
        Resample(region, HandleBytes(handle), new_width, new_height, *columns, *rows);
    if (result != IMG_ERR_NONE) return FailNull<ImgMemory>(result);
    Succeed();
    return handle.release();
}
