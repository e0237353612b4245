// libFuzzer target: metafiles through the renderer ImgReadWmf uses, at a modest output size so
// that each input stays fast.
#include "wmf/wmf_renderer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imgdll::RgbImage image;
    imgdll::wmf::RenderWmf(std::span<const uint8_t>(data, size), 160, 120, IMG_RGB(255, 255, 255),
                           image, true);
    return 0;
}
