#include "colour/srgb_transform.h"

#include "colour/cicp_profile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <lcms2.h>

namespace imgdll::colour {
namespace {

// lcms2 reads one channel of a grey profile and steps over the two copies beside it, so a grey
// picture held as R = G = B converts in place.
constexpr cmsUInt32Number kGreyInRgb =
    COLORSPACE_SH(PT_GRAY) | EXTRA_SH(2) | CHANNELS_SH(1) | BYTES_SH(1);

// Relative colorimetric keeps every colour that sRGB can show exactly as the profile says
// (perceptual tables differ from maker to maker, and matrix profiles, most camera and phone
// profiles, have none), as browsers do; black-point compensation maps the source's black to
// sRGB's, so CMYK blacks and the shadows of wide spaces do not turn grey.
constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION;

// Pictures at least this large are converted on two threads; below it a thread costs more than
// it saves.
constexpr size_t kPixelsWorthAThread = size_t{1} << 20;

// lcms2 counts pixels in 32 bits.
constexpr size_t kPixelsPerCall = size_t{1} << 24;

// Transforms kept: a few sources at once is the common case (one camera, a screenshot tool).
constexpr size_t kCachedTransforms = 8;

struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePtr = std::unique_ptr<void, ProfileDeleter>;

cmsUInt32Number InputFormat(cmsHPROFILE profile, Samples samples) {
    // Held as a number: a damaged header can name a colour space that is none of the enum's
    // values, and such a value must not be read back as the enum.
    const cmsUInt32Number space = cmsGetColorSpace(profile);
    switch (samples) {
        case Samples::kRgb:
            if (space == cmsSigRgbData) return TYPE_RGB_8;
            if (space == cmsSigGrayData) return kGreyInRgb;
            return 0;
        case Samples::kCmyk: return space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
        case Samples::kInvertedCmyk: return space == cmsSigCmykData ? TYPE_CMYK_8_REV : 0;
    }
    return 0;
}

SharedTransform MakeTransform(cmsHPROFILE source, Samples samples) {
    if (source == nullptr) return nullptr;
    const cmsUInt32Number format = InputFormat(source, samples);
    if (format == 0) return nullptr;
    const ProfilePtr srgb(cmsCreate_sRGBProfile());
    if (!srgb) return nullptr;
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, srgb.get(), TYPE_RGB_8, kIntent, kFlags);
    if (transform == nullptr) return nullptr;
    auto made = std::make_shared<SrgbTransform>(transform, samples);
    return made;
}

// FNV-1a: the key only has to spread profiles over a small list; equal keys are compared whole.
uint64_t Fingerprint(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

struct CacheEntry {
    uint64_t fingerprint;
    Samples samples;
    std::vector<uint8_t> source;
    SharedTransform transform;  // null: the source cannot be used, remembered as such
};

class TransformCache {
public:
    template <typename Make>
    SharedTransform Find(std::span<const uint8_t> source, Samples samples, Make make) {
        const uint64_t fingerprint = Fingerprint(source);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->fingerprint == fingerprint && it->samples == samples &&
                    std::ranges::equal(it->source, source)) {
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->transform;
                }
            }
        }
        // Built outside the lock: two threads may build the same transform once each, which
        // is harmless, while one slow profile never holds up pictures of other sources.
        SharedTransform made = make();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_front({fingerprint, samples, {source.begin(), source.end()}, made});
        if (m_entries.size() > kCachedTransforms) m_entries.pop_back();
        return made;
    }

private:
    std::mutex m_mutex;
    std::list<CacheEntry> m_entries;  // most recently used first
};

TransformCache& Cache() {
    static TransformCache cache;
    return cache;
}

}  // namespace

SrgbTransform::SrgbTransform(void* transform, Samples samples)
    : m_transform(transform), m_samples(samples) {
    if (samples != Samples::kRgb) return;
    // Probed once per source on a grid of every 17th level (0, 17, ..., 255).
    constexpr unsigned kSteps = 16;
    std::vector<uint8_t> grid;
    grid.reserve(size_t{kSteps} * kSteps * kSteps * 3);
    for (unsigned r = 0; r < kSteps; ++r) {
        for (unsigned g = 0; g < kSteps; ++g) {
            for (unsigned b = 0; b < kSteps; ++b) {
                for (const unsigned level : {r, g, b})
                    grid.push_back(static_cast<uint8_t>(level * 17));
            }
        }
    }
    std::vector<uint8_t> converted(grid.size());
    ApplyBand(grid.data(), converted.data(), grid.size() / 3);
    m_identity = std::ranges::equal(
        grid, converted, [](uint8_t a, uint8_t b) { return (a > b ? a - b : b - a) <= 1; });
}

SrgbTransform::~SrgbTransform() { cmsDeleteTransform(m_transform); }

void SrgbTransform::ApplyBand(const uint8_t* in, uint8_t* out, size_t pixels) const {
    const size_t inBytes = m_samples == Samples::kRgb ? 3 : 4;
    while (pixels > 0) {
        const size_t count = std::min(pixels, kPixelsPerCall);
        cmsDoTransform(m_transform, in, out, static_cast<cmsUInt32Number>(count));
        in += count * inBytes;
        out += count * 3;
        pixels -= count;
    }
}

void SrgbTransform::Apply(const uint8_t* in, uint8_t* out, size_t pixels) const {
    if (m_identity && in == out) return;
    if (pixels < kPixelsWorthAThread || std::thread::hardware_concurrency() < 2) {
        ApplyBand(in, out, pixels);
        return;
    }
    const size_t inBytes = m_samples == Samples::kRgb ? 3 : 4;
    const size_t first = pixels / 2;
    try {
        std::thread helper(
            [&] { ApplyBand(in + first * inBytes, out + first * 3, pixels - first); });
        ApplyBand(in, out, first);
        helper.join();
    } catch (const std::system_error&) {
        // No thread to be had (thrown before any pixel was touched): all of it on this one.
        ApplyBand(in, out, pixels);
    }
}

SharedTransform TransformFromProfile(std::span<const uint8_t> profile, Samples samples) {
    // A profile shorter than its header says is damaged, even when lcms2 could read the tags
    // that happen to be there.
    constexpr size_t kHeaderBytes = 128;
    if (profile.size() < kHeaderBytes || profile.size() > UINT32_MAX) return nullptr;
    const uint32_t declared = uint32_t{profile[0]} << 24 | uint32_t{profile[1]} << 16 |
                              uint32_t{profile[2]} << 8 | profile[3];
    if (declared < kHeaderBytes || declared > profile.size()) return nullptr;
    return Cache().Find(profile, samples, [&] {
        const ProfilePtr opened(
            cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
        return MakeTransform(opened.get(), samples);
    });
}

SharedTransform TransformFromCodePoints(uint16_t primaries, uint16_t transfer) {
    // A key no ICC profile can equal: a profile is at least 128 bytes.
    const uint8_t key[] = {'c',
                           'i',
                           'c',
                           'p',
                           static_cast<uint8_t>(primaries >> 8),
                           static_cast<uint8_t>(primaries),
                           static_cast<uint8_t>(transfer >> 8),
                           static_cast<uint8_t>(transfer)};
    return Cache().Find(key, Samples::kRgb, [&] {
        const ProfilePtr built(CreateCodePointProfile(primaries, transfer));
        return MakeTransform(built.get(), Samples::kRgb);
    });
}

}  // namespace imgdll::colour
