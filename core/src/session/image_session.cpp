/*
 * Builds a fixed palette by formula, with each channel wrapping at 256.
 */
#include "core/session/image_session.h"

namespace core {

std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> MakeSessionPalette() {
    std::array<ImgPaletteEntry, IMG_PALETTE_ENTRIES> palette{};
    for (unsigned i = 0; i < palette.size(); ++i) {
        // Entry 20 gets red 320 % 256 = 64, green 80 and blue 20.
        palette[i].red = static_cast<uint8_t>((16 * i) % 256);
        palette[i].green = static_cast<uint8_t>((4 * i) % 256);
        palette[i].blue = static_cast<uint8_t>(i);
        palette[i].flags = 0;
    }
    return palette;
}

}  // namespace core
