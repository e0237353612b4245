#include "core/pipeline/output_pipeline.h"

#include "core/files/library_handle.h"
#include "core/geometry/geometry.h"
#include "core/session/pixel_memory.h"
#include "src/pipeline/filtered_source.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace core {
namespace {

using detail::FilteredSource;
using detail::FiltersOf;
using detail::FilterSource;
using detail::StatusNote;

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

// The cut-out, scaled picture (outW x outH) of the filtered source `picture`; with `cache` the
// one kept from the render before when it was made from the same.
RenderResult Reduce(const ImageSession& s, const FilterSettings& filters, const uint8_t* picture,
                    unsigned outW, unsigned outH, RenderCache* cache) {
    const bool whole = s.CropCoversWholeSource();
    ReductionKey key;
    key.filters = filters;
    key.whole = whole;
    key.crop = whole ? SourceRect{} : s.geometry.m_rcCrop;
    key.width = outW;
    key.height = outH;
    key.averaged = s.UsesPixelAveraging();
    if (cache != nullptr && cache->unturned && cache->unturnedFrom == key) {
        PixelBuffer copy = AllocateRgb(outW, outH);
        if (!copy) return {{}, Error::OutOfMemory()};
        std::memcpy(copy.data(), cache->unturned.data(), copy.size);
        return {std::move(copy), {}};
    }
    PixelBuffer output = AllocateRgb(outW, outH);
    if (!output) return {{}, Error::OutOfMemory()};
    if (Error e = whole ? ResizeWhole(s, picture, output) : CropAndResize(s, picture, output))
        return {{}, e};
    if (cache != nullptr) {
        cache->unturned = AllocateRgb(outW, outH);
        if (cache->unturned) {
            std::memcpy(cache->unturned.data(), output.data(), output.size);
            cache->unturnedFrom = key;
        }
    }
    return {std::move(output), {}};
}

// The render itself: reads the session, writes nothing of it but `cache` (on-screen renders:
// what they keep for the next one); each step's status word goes to `note`.
RenderResult Render(const ImageSession& s, bool onScreen, const StatusNote& note,
                    RenderCache* cache) {
    const unsigned n = onScreen ? DisplayRatio(s.geometry.m_nOutputSize) : 1;
    const bool adjust = s.adjustments.m_bAutoUpdate || !onScreen;
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;
    const FilterSettings filters = FiltersOf(s.adjustments, adjust);
    FilteredSource filtered = FilterSource(s, filters, note, cache);
    if (filtered.pixels == nullptr) return {{}, std::move(filtered.error)};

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
        RenderResult reduced = Reduce(s, filters, filtered.pixels, outW, outH, cache);
        if (!reduced.pixels) return reduced;
        output = std::move(reduced.pixels);
    }

    if (turn != -1) {
        note("Rotating");
        PixelBuffer turned = AllocateRgb(outW, outH);
        if (!turned) return {{}, Error::OutOfMemory()};
        const uint8_t* unturned = turnsPictureItself ? filtered.pixels : output.data();
        if (!ImgRotateInto(unturned, outW, outH, turn, turned.data()))
            return {{}, Error::LastLibraryError()};
        output = std::move(turned);
    }
    if (s.IsQuarterTurned()) std::swap(output.width, output.height);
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
        onScreen ? &s.view.renderCache : nullptr);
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
