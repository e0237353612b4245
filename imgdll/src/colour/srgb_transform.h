// Transforms to sRGB with Little CMS, and the cache that keeps them: a batch of photos from one
// camera or phone carries the same profile, and building a transform costs far more than
// applying it to a reduced picture.
#pragma once

#include "colour/source_colours.h"
#include "internal_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace imgdll::colour {

// How the source samples lie in memory.
enum class Samples : uint8_t {
    kRgb,           // R G B, or a grey value repeated three times (grey profiles)
    kCmyk,          // C M Y K, 0 = no ink
    kInvertedCmyk,  // C M Y K as Adobe applications store them, 0 = full ink
};

// One lcms2 transform from a source to 8-bit sRGB; owns it. Safe to apply from several threads
// at once (lcms2 only reads a transform while applying it).
class IMGDLL_INTERNAL SrgbTransform {
public:
    SrgbTransform(void* transform, Samples samples);
    ~SrgbTransform();
    SrgbTransform(const SrgbTransform&) = delete;
    SrgbTransform& operator=(const SrgbTransform&) = delete;

    // Converts `pixels` pixels at `in` (3 or 4 bytes each, as `samples` says) to R G B at `out`.
    // In place (in == out) for three-byte samples. Large pictures are split over two threads.
    void Apply(const uint8_t* in, uint8_t* out, size_t pixels) const;

    // Converts as Apply does, all of it on the calling thread.
    void ApplyBand(const uint8_t* in, uint8_t* out, size_t pixels) const;

    // True when the transform leaves every RGB sample within one level of where it was (an
    // embedded sRGB profile): Apply is then skipped for in-place conversions.
    bool identity() const { return m_identity; }

private:
    void* m_transform;
    Samples m_samples;
    bool m_identity = false;
};

using SharedTransform = std::shared_ptr<const SrgbTransform>;

// The transform from the ICC profile `profile` read as `samples`, or null when the profile is
// damaged or does not describe such samples (RGB or grey for kRgb, CMYK for the others). The
// intent is relative colorimetric with black-point compensation. Cached.
IMGDLL_INTERNAL SharedTransform TransformFromProfile(std::span<const uint8_t> profile,
                                                     Samples samples);

// The transform from the RGB space of ITU-T H.273 code points (primaries, transfer), or null
// for primaries this library does not know. Cached.
IMGDLL_INTERNAL SharedTransform TransformFromCodePoints(uint16_t primaries, uint16_t transfer);

// The transform from the RGB colours `colours` describe to sRGB, or null when there is nothing
// to convert: sRGB itself, or a profile that is damaged or does not describe RGB or grey.
IMGDLL_INTERNAL SharedTransform TransformToSrgb(const SourceColours& colours);

}  // namespace imgdll::colour
