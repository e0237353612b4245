/*
 * Keeps an embedded ICC profile only when the colour space signature in its header fits the
 * channel count; otherwise the returned colours stay empty.
 */
#include "colour/embedded_profile.h"

#include <cstring>

namespace imgdll::colour {

SourceColours EmbeddedColours(std::span<const uint8_t> profile, unsigned channels) {
    // The colour space signature: bytes 16 to 19 of the 128-byte header.
    constexpr size_t kHeaderBytes = 128, kSpaceOffset = 16;
    SourceColours colours;
    if (profile.size() < kHeaderBytes) return colours;
    // The signature is four bytes, so RGB carries a trailing space.
    const char* wanted = channels == 1 ? "GRAY" : channels == 3 ? "RGB " : nullptr;
    if (wanted == nullptr || std::memcmp(profile.data() + kSpaceOffset, wanted, 4) != 0) {
        return colours;
    }
    colours.iccProfile.assign(profile.begin(), profile.end());
    return colours;
}

}  // namespace imgdll::colour
