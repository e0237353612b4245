#include "src/pipeline/filtered_source.h"

#include "core/files/library_handle.h"
#include "core/session/pixel_memory.h"

#include <utility>
#include <vector>

namespace core::detail {
namespace {

// The filters in the order they run.
enum Stage : int { kSharpen = 0, kLightDark = 1, kSmooth = 2, kStages = 3 };

bool Enabled(const FilterSettings& f, int stage) {
    switch (stage) {
        case kSharpen: return f.sharpen;
        case kLightDark: return f.lightDark;
        case kSmooth: return f.smooth;
        default: return false;
    }
}

// `f` with the stages from `stage` on turned off.
FilterSettings Before(const FilterSettings& f, int stage) {
    FilterSettings before;
    if (stage > kSharpen) {
        before.sharpen = f.sharpen;
        before.sharpenAmount = f.sharpenAmount;
    }
    if (stage > kLightDark) {
        before.lightDark = f.lightDark;
        before.lightMatrix = f.lightMatrix;
        before.channelMask = f.channelMask;
    }
    if (stage > kSmooth) {
        before.smooth = f.smooth;
        before.smoothAmount = f.smoothAmount;
    }
    return before;
}

bool AnyStage(const FilterSettings& f) { return f.sharpen || f.lightDark || f.smooth; }

// The first stage whose settings differ between `a` and `b`; kStages when none does.
int FirstChangedStage(const FilterSettings& a, const FilterSettings& b) {
    for (int stage = 0; stage < kStages; ++stage) {
        if (Before(a, stage + 1) != Before(b, stage + 1)) return stage;
    }
    return kStages;
}

// Runs filter steps one after another. Each reads the current picture and writes a buffer of the
// source's size: a spare one when there is one (a picture no longer needed, whose pages are
// already there), else a new one. The source is never changed.
class FilterChain {
public:
    FilterChain(const ImageSession& s, const StatusNote& note, const uint8_t* start,
                std::vector<PixelBuffer> spares)
        : m_session(s), m_note(note), m_current(start), m_spares(std::move(spares)) {}

    template <typename Filter>
    Error Run(const char* status, Filter filter) {
        m_note(status);
        PixelBuffer next = SpareOrNew();
        if (!next) return Error::OutOfMemory();
        if (!filter(m_current, next.data())) return Error::LastLibraryError();
        // The step before's picture is read no more: a spare for the next step.
        if (m_result) m_spares.push_back(std::move(m_result));
        m_result = std::move(next);
        m_current = m_result.data();
        return {};
    }

    const uint8_t* Current() const { return m_current; }
    // The picture of the last step since the start or the last TakeResult (empty when none ran).
    // It stays where it is: Current() still reads it, and the next step reads it too.
    PixelBuffer TakeResult() { return std::move(m_result); }

private:
    PixelBuffer SpareOrNew() {
        const unsigned w = m_session.source.m_nSrcWidth;
        const unsigned h = m_session.source.m_nSrcHeight;
        for (PixelBuffer& spare : m_spares) {
            if (spare && spare.width == w && spare.height == h) return std::move(spare);
        }
        return AllocateRgb(w, h);
    }

    const ImageSession& m_session;
    const StatusNote& m_note;
    const uint8_t* m_current;
    std::vector<PixelBuffer> m_spares;
    PixelBuffer m_result;
};

Error RunStage(FilterChain& chain, const ImageSession& s, const FilterSettings& f, int stage) {
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    switch (stage) {
        case kSharpen:
            return chain.Run("Sharpening", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSharpen(src, dst, w, h, f.sharpenAmount);
            });
        case kLightDark:
            return chain.Run(s.adjustments.m_nLightPos > 9 ? "Lightening" : "Darkening",
                             [&](const uint8_t* src, uint8_t* dst) {
                                 return ImgFilter3x3(src, dst, w, h, f.channelMask, 0.0, 1.0,
                                                     f.lightMatrix.data());
                             });
        default:
            return chain.Run("Smoothing", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSmooth(src, dst, w, h, f.smoothAmount);
            });
    }
}

// How many leading stages of `wanted` `picture` (made with `madeWith`) has done: the most such
// stages, with at least one filter among them; 0 when it is not such a picture.
int StagesDone(const PixelBuffer& picture, const FilterSettings& madeWith,
               const FilterSettings& wanted) {
    if (!picture) return 0;
    for (int stage = kStages - 1; stage > 0; --stage) {
        if (AnyStage(Before(wanted, stage)) && Before(wanted, stage) == madeWith) return stage;
    }
    return 0;
}

void ForgetFilters(RenderCache& cache) {
    cache.filtered.reset();
    cache.filteredWith = {};
    cache.filterPrefix.reset();
    cache.prefixWith = {};
}

}  // namespace

FilterSettings FiltersOf(const Adjustments& a, bool adjust) {
    FilterSettings f;
    if (!adjust) return f;
    if (a.m_bSharpen) {
        f.sharpen = true;
        f.sharpenAmount = a.m_nSharpenAmount;
    }
    if (a.m_bLightDark) {
        f.lightDark = true;
        f.lightMatrix = a.m_dLightMatrix;
        f.channelMask = a.m_nChannelMask;
    }
    if (a.m_bSmooth) {
        f.smooth = true;
        f.smoothAmount = a.m_nSmoothAmount;
    }
    return f;
}

FilteredSource FilterSource(const ImageSession& s, const FilterSettings& wanted,
                            const StatusNote& note, RenderCache* cache) {
    const uint8_t* source = s.source.m_pSource.data();
    if (!AnyStage(wanted)) {
        if (cache != nullptr) ForgetFilters(*cache);
        return {source, {}, {}};
    }
    if (cache != nullptr && cache->filtered && cache->filteredWith == wanted)
        return {cache->filtered.data(), {}, {}};

    // Start from the kept picture that has done the most of this render's first filters: the
    // prefix, or the last render's filtered picture when this one only adds later filters to it.
    // It is kept as the prefix; what no longer serves becomes a spare.
    int first = 0;
    PixelBuffer startOwner;
    std::vector<PixelBuffer> spares;
    int keepBefore = kStages;  // the stage before which this render's picture is kept
    if (cache != nullptr) {
        const int changed = FirstChangedStage(wanted, cache->filteredWith);
        const int fromPrefix = StagesDone(cache->filterPrefix, cache->prefixWith, wanted);
        const int fromFiltered = StagesDone(cache->filtered, cache->filteredWith, wanted);
        PixelBuffer* start = nullptr;
        if (fromFiltered > fromPrefix) {
            first = fromFiltered;
            start = &cache->filtered;
        } else if (fromPrefix > 0) {
            first = fromPrefix;
            start = &cache->filterPrefix;
        }
        if (start != nullptr) startOwner = std::move(*start);
        spares.push_back(std::move(cache->filterPrefix));
        spares.push_back(std::move(cache->filtered));
        if (changed > first && AnyStage(Before(wanted, changed))) keepBefore = changed;
    }
    FilterChain chain(s, note, first > 0 ? startOwner.data() : source, std::move(spares));
    PixelBuffer kept;
    for (int stage = first; stage < kStages; ++stage) {
        if (stage == keepBefore) kept = chain.TakeResult();
        if (!Enabled(wanted, stage)) continue;
        if (Error e = RunStage(chain, s, wanted, stage)) {
            if (cache != nullptr) ForgetFilters(*cache);
            return {nullptr, {}, std::move(e)};
        }
    }

    PixelBuffer result = chain.TakeResult();
    FilteredSource filtered{chain.Current(), {}, {}};
    if (cache == nullptr) {
        filtered.owner = std::move(result);
        return filtered;
    }
    cache->filtered = std::move(result);
    cache->filteredWith = wanted;
    if (kept) {
        cache->filterPrefix = std::move(kept);
        cache->prefixWith = Before(wanted, keepBefore);
    } else if (startOwner) {
        cache->filterPrefix = std::move(startOwner);
        cache->prefixWith = Before(wanted, first);
    } else {
        cache->prefixWith = {};
    }
    return filtered;
}

}  // namespace core::detail
