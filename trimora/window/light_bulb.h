// The Tip of the Day's light bulb (bitmap IDB_LIGHTBULB): 48 x 48 pixels, drawn in code with a
// small set of flat colours.
#pragma once

#include <QPixmap>

namespace trimora {

inline constexpr int kLightBulbSize = 48;

QPixmap LightBulbPicture();

}  // namespace trimora
