#include "core/output_pipeline.h"

#include "core/geometry.h"
#include "core/library_handle.h"
#include "core/pixel_memory.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

// Runs the filter steps. Each reads the current picture (the source, or the previous step's
// result) and writes a new buffer of the source's size; the source itself is never changed.
class FilterChain {
public:
    explicit FilterChain(ImageSession& s) : m_session(s), m_current(s.source.m_pSource.data()) {}

    template <typename Filter>
    Error Run(const char* status, Filter filter) {
        m_session.view.m_strStatus = status;
        PixelBuffer next = AllocateRgb(m_session.source.m_nSrcWidth, m_session.source.m_nSrcHeight);
        if (!next) return Error::OutOfMemory();
        if (!filter(m_current, next.data())) return Error::LastLibraryError();
        m_result = std::move(next);
        m_current = m_result.data();
        return {};
    }

    const uint8_t* Current() const { return m_current; }

private:
    ImageSession& m_session;
    const uint8_t* m_current;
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
    if (lock.data() == nullptr || handle.size() < output.size)
        return Error::Message("Failed to lock ptr");
    std::memcpy(output.data(), lock.data(), output.size);
    return {};
}

// Scales the whole of `picture` into `output` with the resizer the session names.
Error ResizeWhole(const ImageSession& s, const uint8_t* picture, PixelBuffer& output) {
    const auto resize = s.options.m_bDecimate ? &ImgResizeAveraged : &ImgResize;
    if (!resize(picture, s.source.m_nSrcWidth, s.source.m_nSrcHeight, output.data(), output.width,
                output.height))
        return Error::LastLibraryError();
    return {};
}

}  // namespace

RenderResult RenderOutput(ImageSession& s, bool onScreen) {
    if (!s.HasSource()) return {};
    const unsigned n = onScreen ? DisplayRatio(s.geometry.m_nOutputSize) : 1;
    const bool adjust = s.adjustments.m_bAutoUpdate || !onScreen;
    const unsigned w = s.source.m_nSrcWidth;
    const unsigned h = s.source.m_nSrcHeight;

    s.geometry.m_nRenderWidth = s.geometry.m_nOutWidth;
    s.geometry.m_nRenderHeight = s.geometry.m_nOutHeight;

    // Sharpening, lightening or darkening, smoothing: in that order, at the source's size.
    FilterChain filters(s);
    if (adjust && s.adjustments.m_bSharpen) {
        if (Error e = filters.Run("Sharpening", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSharpen(src, dst, w, h, s.adjustments.m_nSharpenAmount);
            }))
            return {{}, e};
    }
    if (adjust && s.adjustments.m_bLightDark) {
        if (Error e = filters.Run(s.adjustments.m_nLightPos > 9 ? "Lightening" : "Darkening",
                                  [&](const uint8_t* src, uint8_t* dst) {
                                      return ImgFilter3x3(src, dst, w, h,
                                                          s.adjustments.m_nChannelMask, 0.0, 1.0,
                                                          s.adjustments.m_dLightMatrix.data());
                                  }))
            return {{}, e};
    }
    if (adjust && s.adjustments.m_bSmooth) {
        if (Error e = filters.Run("Smoothing", [&](const uint8_t* src, uint8_t* dst) {
                return ImgSmooth(src, dst, w, h, s.adjustments.m_nSmoothAmount);
            }))
            return {{}, e};
    }

    // Cut out and scale, or scale the whole picture; the result is the output buffer, which the
    // rotation then turns in place (a quarter turn keeps its byte count).
    s.view.m_strStatus = "Resizing";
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
    PixelBuffer output = AllocateRgb(outW, outH);
    if (!output) return {{}, Error::OutOfMemory()};
    if (Error e = whole ? ResizeWhole(s, filters.Current(), output)
                        : CropAndResize(s, filters.Current(), output))
        return {{}, e};

    if (s.adjustments.m_nRotation != -1) {
        s.view.m_strStatus = "Rotating";
        if (!ImgRotate(output.data(), outW, outH, s.adjustments.m_nRotation))
            return {{}, Error::LastLibraryError()};
    }
    if (s.IsQuarterTurned()) {
        std::swap(s.geometry.m_nRenderWidth, s.geometry.m_nRenderHeight);
        std::swap(output.width, output.height);
    }
    if (onScreen) {
        // Where the preview sits inside an N x N square (used by a square output).
        const unsigned side = s.geometry.m_nOutputSize;
        s.geometry.m_nPadX =
            side > s.geometry.m_nRenderWidth ? (side - s.geometry.m_nRenderWidth) / n / 2 : 0;
        s.geometry.m_nPadY =
            side > s.geometry.m_nRenderHeight ? (side - s.geometry.m_nRenderHeight) / n / 2 : 0;
    }
    return {std::move(output), {}};
}

RenderResult RenderOriginalView(ImageSession& s) {
    if (!s.HasSource()) return {};
    s.view.m_strStatus = "Loading";
    PixelBuffer view = AllocateRgb(s.geometry.m_nViewWidth, s.geometry.m_nViewHeight);
    if (!view) return {{}, Error::OutOfMemory()};
    if (!ImgResize(s.source.m_pSource.data(), s.source.m_nSrcWidth, s.source.m_nSrcHeight,
                   view.data(), view.width, view.height))
        return {{}, Error::LastLibraryError()};
    return {std::move(view), {}};
}

}  // namespace core
