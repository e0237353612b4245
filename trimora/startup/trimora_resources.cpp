#include "trimora/trimora_resources.h"

#include <cstddef>
#include <cstdint>

namespace trimora {

// Defined in the source generated at build time by make_builtin_picture.
extern const uint8_t kBuiltInPictureBmp[];
extern const size_t kBuiltInPictureBmpSize;

const ImgModule& TrimoraBitmapModule() {
    static const ImgResource resources[] = {
        {kBuiltInPictureId, kBuiltInPictureBmp, kBuiltInPictureBmpSize},
    };
    static const ImgModule module{resources, sizeof resources / sizeof resources[0]};
    return module;
}

}  // namespace trimora
