// What a reader knows of the colours of the samples it decoded, and their conversion to sRGB,
// the colours every picture of the library is handed out in.
#pragma once

#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgdll::colour {

// The colour description a file gives: an embedded ICC profile, or (HEIF, AVIF) the coding-
// independent code points of ITU-T H.273. Empty, or code points 2 ("unspecified"), means sRGB.
struct SourceColours {
    std::vector<uint8_t> iccProfile;
    uint16_t cicpPrimaries = 2;
    uint16_t cicpTransfer = 2;

    bool IsSrgb() const { return iccProfile.empty() && cicpPrimaries == 2 && cicpTransfer == 2; }
};

// Converts `pixels` RGB pixels (3 bytes each, in place) from `colours` to sRGB. Does nothing for
// sRGB and for a profile that is damaged or does not describe RGB or grey samples.
IMGDLL_INTERNAL void ConvertToSrgb(uint8_t* rgb, size_t pixels, const SourceColours& colours);

}  // namespace imgdll::colour
