// Maps an RGB picture onto a palette with Floyd-Steinberg error diffusion.
#pragma once

#include "quantize/palette.h"

#include <cstdint>
#include <functional>

namespace imgdll::quantize {

// Writes one palette index per pixel of the `width` x `height` RGB picture. Rows are dithered
// in serpentine order, in bands of a fixed height that run on every core (each band starts
// without carried error, so the result is the same on any machine). A picture whose colours are
// all in the palette maps exactly. `progress(rowsDone, height)` is called from the calling
// thread and stops the work when it returns false. Returns an IMG_ERR_ code.
int DitherToPalette(const uint8_t* rgb, unsigned width, unsigned height, const Palette& palette,
                    uint8_t* indices, const std::function<bool(unsigned rowsDone)>& progress);

}  // namespace imgdll::quantize
