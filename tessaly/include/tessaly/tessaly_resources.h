// Tessaly's bitmap resources for the imaging library: id 132 is the built-in picture, a
// 300 x 300 true-colour BMP generated at build time.
#pragma once

#include "imaging_library.h"

namespace tessaly {

const ImgModule& TessalyBitmapModule();

}  // namespace tessaly
