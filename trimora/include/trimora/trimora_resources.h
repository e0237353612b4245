// Trimora's bitmap resources for the imaging library: id 132 is the built-in picture, a
// 300 x 225 true-colour BMP generated at build time.
#pragma once

#include "imaging_library.h"

namespace trimora {

inline constexpr int kBuiltInPictureId = 132;

const ImgModule& TrimoraBitmapModule();

}  // namespace trimora
