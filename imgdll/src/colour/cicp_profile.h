// An lcms2 RGB profile built from the coding-independent code points of ITU-T H.273, as HEIF and
// AVIF files describe their colours instead of embedding a profile.
#pragma once

#include <cstdint>

namespace imgdll::colour {

// A new profile (the caller closes it with cmsCloseProfile) for `primaries` and `transfer`;
// null for primaries not listed in cicp_profile.cpp. An unknown or unspecified transfer is taken
// as sRGB's, which is what such files mostly mean.
void* CreateCodePointProfile(uint16_t primaries, uint16_t transfer);

}  // namespace imgdll::colour
