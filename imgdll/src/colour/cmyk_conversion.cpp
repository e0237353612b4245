#include "colour/cmyk_conversion.h"

#include "deferred/module_loader.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace imgdll::colour {
namespace {

// Far above any real CMYK profile (a few megabytes at most).
constexpr std::streamoff kMostProfileBytes = std::streamoff{64} << 20;

std::vector<uint8_t> ReadProfile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMostProfileBytes) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

SharedTransform SuiteTransform(Samples samples) {
    return TransformFromProfile(SuiteCmykProfile(), samples);
}

}  // namespace

std::span<const uint8_t> SuiteCmykProfile() {
    static std::vector<uint8_t> profile;
    static std::once_flag once;
    std::call_once(once, [] {
        // Beside the library; a program linked with the static library (the tests) sits in
        // bin/ of the build tree, beside its lib/.
        const std::string folder = LibraryFolder();
        if (folder.empty()) return;  // never a file of the working folder
        profile = ReadProfile(folder + kSuiteCmykProfileFile);
        if (profile.empty()) profile = ReadProfile(folder + "../lib/" + kSuiteCmykProfileFile);
    });
    return profile;
}

CmykConverter::CmykConverter(std::span<const uint8_t> profile, bool inverted)
    : m_inverted(inverted) {
    const Samples samples = inverted ? Samples::kInvertedCmyk : Samples::kCmyk;
    m_transform = TransformFromProfile(profile, samples);
    if (!m_transform) m_transform = SuiteTransform(samples);
}

void CmykConverter::Convert(const uint8_t* cmyk, uint8_t* rgb, size_t pixels) const {
    if (m_transform) {
        m_transform->Apply(cmyk, rgb, pixels);
        return;
    }
    // Going forwards is safe in place: pixel i's three bytes never reach pixel i + 1's four.
    for (size_t i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!m_inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = static_cast<uint8_t>((c * k + 127) / 255);
        rgb[1] = static_cast<uint8_t>((m * k + 127) / 255);
        rgb[2] = static_cast<uint8_t>((y * k + 127) / 255);
    }
}

}  // namespace imgdll::colour
