#include "colour/source_colours.h"

#include "colour/srgb_transform.h"

namespace imgdll::colour {

SharedTransform TransformToSrgb(const SourceColours& colours) {
    // Untagged pictures, and those that say sRGB in code points, cost nothing.
    if (colours.IsSrgb()) return nullptr;
    const auto unspecifiedOr = [](uint16_t code, uint16_t meant) {
        return code == 2 || code == meant;
    };
    if (colours.iccProfile.empty() && unspecifiedOr(colours.cicpPrimaries, 1) &&
        unspecifiedOr(colours.cicpTransfer, 13)) {
        return nullptr;
    }
    return colours.iccProfile.empty()
               ? TransformFromCodePoints(colours.cicpPrimaries, colours.cicpTransfer)
               : TransformFromProfile(colours.iccProfile, Samples::kRgb);
}

void ConvertToSrgb(uint8_t* rgb, size_t pixels, const SourceColours& colours) {
    if (pixels == 0) return;
    // A damaged or unusable profile leaves the samples as they are, as browsers do.
    if (const SharedTransform transform = TransformToSrgb(colours)) {
        transform->Apply(rgb, rgb, pixels);
    }
}

}  // namespace imgdll::colour
