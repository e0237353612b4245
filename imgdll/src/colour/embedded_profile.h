// The step every reader takes with the profile its file embeds: kept when it describes the
// samples the file stores, ignored otherwise, as browsers do (a grey profile on colour samples,
// an RGB profile on CMYK samples, a header too short to say).
#pragma once

#include "colour/source_colours.h"
#include "internal_export.h"

#include <cstdint>
#include <span>

namespace imgdll::colour {

// The colours of samples with `channels` colour channels (1 grey, 3 RGB) that embed `profile`
// (possibly empty): the profile when its colour space is that of the samples, else sRGB.
IMGDLL_INTERNAL SourceColours EmbeddedColours(std::span<const uint8_t> profile, unsigned channels);

}  // namespace imgdll::colour
