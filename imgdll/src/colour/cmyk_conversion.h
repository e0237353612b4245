// CMYK samples (JPEG, TIFF) to sRGB: through the file's own CMYK profile; without one, through
// the suite's CMYK profile, imgdll_cmyk.icc beside the library; only when that is missing too,
// through the product of the inverse inks.
#pragma once

#include "colour/srgb_transform.h"
#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace imgdll::colour {

// The file name of the suite's CMYK profile, installed beside the library.
inline constexpr const char* kSuiteCmykProfileFile = "imgdll_cmyk.icc";

class IMGDLL_INTERNAL CmykConverter {
public:
    // `profile`: what the file embeds (may be empty, damaged or not CMYK: then the suite's is
    // used). `inverted`: the samples are stored as Adobe applications write them, 0 = full ink.
    CmykConverter(std::span<const uint8_t> profile, bool inverted);

    // `pixels` C M Y K samples (4 bytes each) to R G B (3 bytes each); `rgb` may be `cmyk`.
    void Convert(const uint8_t* cmyk, uint8_t* rgb, size_t pixels) const;

private:
    SharedTransform m_transform;
    bool m_inverted;
};

// The bytes of the suite's CMYK profile, read once; empty when it cannot be found.
IMGDLL_INTERNAL std::span<const uint8_t> SuiteCmykProfile();

}  // namespace imgdll::colour
