#include "core/pipeline/output_pipeline.h"

#include "core/files/library_handle.h"
#include "core/geometry/geometry.h"
#include "core/session/pixel_memory.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace core {
namespace {

// Receives the status word of each step of a render.
using StatusNote = std::function<void(const char*)>;

// Runs the filter steps. Each reads the current picture (the source, or the previous step's
// result) and writes a buffer of the source's size: a spare one when there is one (a picture no
// longer needed, whose pages are already there), else a new one. The source is never changed.
class FilterChain {
public:
    // Starts from `picture`: the source, or a picture the filters already made from it. `spare`
    // (possibly empty) is a buffer of the source's size that nothing reads any more.
    FilterChain(const ImageSession& s, const StatusNote& note, const uint8_t* picture,
                PixelBuffer spare = {})
        : m_session(s), m_note(note), m_current(picture), m_spare(std::move(spare)) {}

    template <typename Filter>
    Error Run(const char* status, Filter filter) {
        m_note(status);
        const unsigned w = m_session.source.m_nSrcWidth;
        const unsigned h = m_session.source.m_nSrcHeight;
        PixelBuffer next = m_spare && m_spare.width == w && m_spare.height == h ? std::move(m_spare)
                                                                                : AllocateRgb(w, h);
        if (!next) return Error::OutOfMemory();
        if (!filter(m_current, next.data())) return Error::LastLibraryError();
        // The step before's picture is read no more: the spare of the next step.
        m_spare = std::move(m_result);
        m_result = std::move(next);
        m_current = m_result.data();
        return {};
    }

    const uint8_t* Current() const { return m_current; }
    // The last filter's picture (empty when no filter ran), which the chain then no longer has.
    PixelBuffer TakeResult() { return std::move(m_result); }

private:
    const ImageSession& m_session;
    const StatusNote& m_note;
    const uint8_t* m_current;
    PixelBuffer m_spare;
    PixelBuffer m_result;
};

// Cuts the crop out of `picture` (the source's size) and scales it into `output`.
Error CropAndResize(const ImageSession& s, const uint8_t* picture, PixelBuffer& output) {
    const SourceRect& crop = s.geometry.m_rcCrop;
    imgdll::OwnedHandle handle(ImgCropResize(picture, s.source.m_nSrcWidth, s.source.m_nSrcHeight,
                                             crop.left, crop.top, crop.right, crop.bottom,
                                             output.width, output.height));
    if (!handle) return Error::LastLibraryError();
    const imgdll::HandleLock lock = handle.Lock();
    if (lock.data() == nullptr || handle.size() < output.size) return Error::LockFailed();
    std::memcpy(output.data(), lock.data(), output.size);
    return {};
}

// Scales the whole of `picture` into `output` with the resizer the session names.
Error ResizeWhole(const ImageSession& s, const uint8_t* picture, PixelBuffer& output) {
    const auto resize = s.UsesPixelAveraging() ? &ImgResizeAveraged : &ImgResize;
    if (!resize(picture, s.source.m_nSrcWidth, s.source.m_nSrcHeight, output.data(), output.width,
                output.height))
        return Error::LastLibraryError();
    return {};
}

// The filters a render applies: none on screen without Auto Update.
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

// The render itself: reads the session, writes nothing of it; each step's status word goes to
// `note`. With `kept` (on-screen renders) the filtered picture of the render before is used when
// the filters are the same, and this render's is kept for the next.
RenderResult Render(const ImageSession& s, bool onScreen, const StatusNote& note, ViewState* kept) {
    const unsigned n = onScreen ? DisplayRatio(s.geometry.m_nOutputSize) : 1;
    const bool adjust = s.adjustments.m_bAutoUpdate || !onScreen;
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    const FilterSettings wanted = FiltersOf(s.adjustments, adjust);
    const bool anyFilter = wanted.sharpen || wanted.lightDark || wanted.smooth;
    const bool reuse =
        kept != nullptr && anyFilter && kept->m_pFiltered && kept->m_filteredWith == wanted;

    // Sharpening, lightening or darkening, smoothing: in that order, at the source's size.
    // A kept picture that does not serve is the first step's buffer.
    FilterChain filters(s, note, reuse ? kept->m_pFiltered.data() : s.source.m_pSource.data(),
                        kept != nullptr && !reuse ? std::move(kept->m_pFiltered) : PixelBuffer{});
    if (reuse) {
        // The filtered picture of the render before serves.
    } else if (adjust && s.adjustments.m_bSharpen) {
        if (Error e = filters.Run("Sharpening", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSharpen(src, dst, w, h, s.adjustments.m_nSharpenAmount);
            }))
            return {{}, e};
    }
    if (!reuse && adjust && s.adjustments.m_bLightDark) {
        if (Error e = filters.Run(s.adjustments.m_nLightPos > 9 ? "Lightening" : "Darkening",
                                  [&](const uint8_t* src, uint8_t* dst) {
                                      return ImgFilter3x3(src, dst, w, h,
                                                          s.adjustments.m_nChannelMask, 0.0, 1.0,
                                                          s.adjustments.m_dLightMatrix.data());
                                  }))
            return {{}, e};
    }
    if (!reuse && adjust && s.adjustments.m_bSmooth) {
        if (Error e = filters.Run("Smoothing", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSmooth(src, dst, w, h, s.adjustments.m_nSmoothAmount);
            }))
            return {{}, e};
    }

    // Cut out and scale, or scale the whole picture, then turn into a buffer of the same byte
    // count. A turn of the whole picture at its own size reads the picture itself.
    note("Resizing");
    const bool whole = s.CropCoversWholeSource();
    // A side that the reduction 1:n would make 0 keeps one pixel, so that there is a picture.
    const unsigned outW =
        std::max((whole ? s.geometry.m_nOutWidth
                        : std::min(s.geometry.m_nOutWidth, s.geometry.m_nOutputSize)) /
                     n,
                 1u);
    const unsigned outH =
        std::max((whole ? s.geometry.m_nOutHeight
                        : std::min(s.geometry.m_nOutHeight, s.geometry.m_nOutputSize)) /
                     n,
                 1u);
    const int turn = s.adjustments.m_nRotation;
    const bool turnsPictureItself = turn != -1 && whole && outW == w && outH == h;
    PixelBuffer output;
    if (!turnsPictureItself) {
        output = AllocateRgb(outW, outH);
        if (!output) return {{}, Error::OutOfMemory()};
        if (Error e = whole ? ResizeWhole(s, filters.Current(), output)
                            : CropAndResize(s, filters.Current(), output))
            return {{}, e};
    }

    if (turn != -1) {
        note("Rotating");
        PixelBuffer turned = AllocateRgb(outW, outH);
        if (!turned) return {{}, Error::OutOfMemory()};
        const uint8_t* unturned = turnsPictureItself ? filters.Current() : output.data();
        if (!ImgRotateInto(unturned, outW, outH, turn, turned.data()))
            return {{}, Error::LastLibraryError()};
        output = std::move(turned);
    }
    if (s.IsQuarterTurned()) std::swap(output.width, output.height);
    if (kept != nullptr && !reuse) {
        kept->m_pFiltered = filters.TakeResult();
        kept->m_filteredWith = wanted;
    }
    return {std::move(output), {}};
}

}  // namespace

RenderResult RenderOutput(ImageSession& s, bool onScreen) {
    if (!s.HasSource()) return {};
    Geometry& g = s.geometry;
    g.m_nRenderWidth = g.m_nOutWidth;
    g.m_nRenderHeight = g.m_nOutHeight;
    RenderResult rendered = Render(
        s, onScreen, [&s](const char* status) { s.view.m_strStatus = status; },
        onScreen ? &s.view : nullptr);
    if (rendered.pixels && s.IsQuarterTurned()) std::swap(g.m_nRenderWidth, g.m_nRenderHeight);
    return rendered;
}

Point SquareViewOffset(const ImageSession& s) {
    const Geometry& g = s.geometry;
    const bool turned = s.IsQuarterTurned();
    const unsigned width = turned ? g.m_nOutHeight : g.m_nOutWidth;
    const unsigned height = turned ? g.m_nOutWidth : g.m_nOutHeight;
    const unsigned side = g.m_nOutputSize;
    const unsigned n = DisplayRatio(side);
    return {static_cast<int>(side > width ? (side - width) / n / 2 : 0),
            static_cast<int>(side > height ? (side - height) / n / 2 : 0)};
}

}  // namespace core
