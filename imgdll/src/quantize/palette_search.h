// The palette of a picture, chosen by libimagequant.
#pragma once

#include "quantize/palette.h"

#include <cstdint>
#include <functional>

namespace imgdll::quantize {

// Chooses at most `colours` (2-256) entries for the `width` x `height` RGB picture. A large
// picture is judged from an even grid of about half a million of its pixels: the palette comes
// out the same within rounding, in a fraction of the time. `progress(percent)` is called from
// the calling thread only and stops the search when it returns false. Returns an IMG_ERR_ code.
int SearchPalette(const uint8_t* rgb, unsigned width, unsigned height, int colours,
                  Palette& palette, const std::function<bool(unsigned percent)>& progress);

}  // namespace imgdll::quantize
