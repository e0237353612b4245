#include "core/output_pipeline.h"

#include "core/geometry.h"
#include "core/library_errors.h"
#include "core/library_handle.h"
#include "core/pixel_memory.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

// One filter step: src -> second buffer -> copied back into the working buffer.
template <typename Filter>
bool RunFilter(ImageSession& s, PixelBuffer& working, Filter filter) {
    PixelBuffer second = AllocateRgb(s.m_nSrcWidth, s.m_nSrcHeight);
    if (!second) {
        ReportOutOfMemory(s);
        return false;
    }
    if (!filter(working.data(), second.data())) {
        ShowLibraryError(s);
        return false;
    }
    std::memcpy(working.data(), second.data(), second.size);
    return true;
}

// Cuts out the crop and scales it to w x h into the beginning of the working buffer.
bool CropAndResize(ImageSession& s, PixelBuffer& working, unsigned w, unsigned h) {
    const Rect& crop = s.m_rcCrop;
    LibraryHandle handle(ImgCropResize(working.data(), s.m_nSrcWidth, s.m_nSrcHeight, crop.left,
                                       crop.top, crop.right, crop.bottom, w, h));
    if (!handle) {
        ShowLibraryError(s);
        return false;
    }
    const auto bytes = RgbBytes(w, h);
    HandleLock lock(handle);
    if (lock.data() == nullptr || !bytes || handle.size() < *bytes || *bytes > working.size) {
        ShowSessionMessage(s, "Failed to lock ptr");
        return false;
    }
    std::memcpy(working.data(), lock.data(), *bytes);
    return true;
}

// Scales the whole working picture to w x h into the beginning of the working buffer.
bool ResizeWhole(ImageSession& s, PixelBuffer& working, unsigned w, unsigned h) {
    PixelBuffer scaled = AllocateRgb(w, h);
    if (!scaled) {
        ReportOutOfMemory(s);
        return false;
    }
    const auto resize = s.m_bDecimate ? &ImgResizeAveraged : &ImgResize;
    if (!resize(working.data(), s.m_nSrcWidth, s.m_nSrcHeight, scaled.data(), w, h)) {
        ShowLibraryError(s);
        return false;
    }
    std::memcpy(working.data(), scaled.data(), scaled.size);
    return true;
}

bool CoversWholeSource(const ImageSession& s) {
    const Rect& crop = s.m_rcCrop;
    return !(crop.right - crop.left < static_cast<int>(s.m_nSrcWidth) - 1 ||
             crop.bottom - crop.top < static_cast<int>(s.m_nSrcHeight) - 1);
}

}  // namespace

PixelBuffer RenderOutput(ImageSession& s, WindowOperations& window, bool onScreen) {
    WaitCursor wait(window);
    if (!s.HasSource()) return {};
    const unsigned n = onScreen ? DisplayRatio(s.m_nOutputSize) : 1;
    const bool adjust = s.m_bAutoUpdate || !onScreen;
    const unsigned w = s.m_nSrcWidth;
    const unsigned h = s.m_nSrcHeight;

    s.m_nRenderWidth = s.m_nOutWidth;
    s.m_nRenderHeight = s.m_nOutHeight;

    // The working buffer holds the larger of source and output in each direction, so that every
    // step's result fits in it and one buffer leaves the pipeline.
    const auto workingBytes = RgbBytes(std::max(s.m_nOutWidth, w), std::max(s.m_nOutHeight, h));
    PixelBuffer working =
        workingBytes ? AllocatePixels(*workingBytes, w, h) : PixelBuffer{};
    if (!working) {
        ReportOutOfMemory(s);
        s.m_pSource.reset();
        s.m_nSrcWidth = 0;
        s.m_nSrcHeight = 0;
        return {};
    }
    std::memcpy(working.data(), s.m_pSource.data(), static_cast<size_t>(w) * h * 3);

    if (adjust && s.m_bSharpen) {
        s.m_strStatus = "Sharpening";
        if (!RunFilter(s, working, [&](const uint8_t* src, uint8_t* dst) {
                return ImgSharpen(src, dst, w, h, s.m_nSharpenAmount);
            }))
            return {};
    }
    if (adjust && s.m_bLightDark) {
        s.m_strStatus = s.m_nLightPos > 9 ? "Lightening" : "Darkening";
        if (!RunFilter(s, working, [&](const uint8_t* src, uint8_t* dst) {
                return ImgFilter3x3(src, dst, w, h, s.m_nChannelMask, 0.0, 1.0,
                                    s.m_dLightMatrix.data());
            }))
            return {};
    }
    if (adjust && s.m_bSmooth) {
        s.m_strStatus = "Smoothing";
        if (!RunFilter(s, working, [&](const uint8_t* src, uint8_t* dst) {
                return ImgSmooth(src, dst, w, h, s.m_nSmoothAmount);
            }))
            return {};
    }

    s.m_strStatus = "Resizing";
    unsigned outW = 0;
    unsigned outH = 0;
    if (!CoversWholeSource(s)) {
        outW = std::min(s.m_nOutWidth, s.m_nOutputSize) / n;
        outH = std::min(s.m_nOutHeight, s.m_nOutputSize) / n;
        if (!CropAndResize(s, working, outW, outH)) return {};
    } else {
        outW = s.m_nOutWidth / n;
        outH = s.m_nOutHeight / n;
        if (!ResizeWhole(s, working, outW, outH)) return {};
    }
    working.width = outW;
    working.height = outH;

    if (s.m_nRotation != -1) {
        s.m_strStatus = "Rotating";
        if (!ImgRotate(working.data(), outW, outH, s.m_nRotation)) {
            ShowLibraryError(s);
            return {};
        }
    }
    if (s.m_nRotation == 0 || s.m_nRotation == 2) {
        std::swap(s.m_nRenderWidth, s.m_nRenderHeight);
        std::swap(working.width, working.height);
        window.SizeOutputView();
    }
    return working;
}

void RefreshOutputView(ImageSession& s, WindowOperations& window) {
    s.m_pOutputView.reset();
    s.m_strStatus = "Rendering";
    s.m_pOutputView = RenderOutput(s, window, true);
}

}  // namespace core
