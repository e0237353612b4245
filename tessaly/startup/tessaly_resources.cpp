#include "tessaly/tessaly_resources.h"

#include "core/files/image_loading.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

// Defined in the source generated at build time by the picture generator.
extern const uint8_t kBuiltInPictureBmp[];
extern const size_t kBuiltInPictureBmpSize;

const ImgModule& TessalyBitmapModule() {
    static const ImgResource picture{core::kBuiltInPictureId, kBuiltInPictureBmp,
                                     kBuiltInPictureBmpSize};
    static const ImgModule module{&picture, 1};
    return module;
}

}  // namespace tessaly
