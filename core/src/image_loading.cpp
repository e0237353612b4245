#include "core/image_loading.h"

#include "core/geometry.h"
#include "core/library_errors.h"
#include "core/library_handle.h"
#include "core/pixel_memory.h"
#include "loading_helpers.h"

#include <cstring>

namespace core {

using detail::ClearSource;

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsWith(const std::string& path, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (path.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (Upper(path[path.size() - length + i]) != suffix[i]) return false;
    return true;
}

// `batch`: the batch run follows. At zoom 100 it scales the whole picture to N on the long
// side, so a JPEG is decoded at the smallest libjpeg scale that keeps the exact aspect and at
// least N pixels on the long side; its crop and output size come from the reduced source.
LibraryHandle ReadImage(ImageSession& s, const std::string& path, unsigned& width,
                        unsigned& height, bool batch) {
    const char* file = path.c_str();
    switch (ReaderForPath(path)) {
        case ImageReader::Png: return LibraryHandle(ImgReadPng(file, &width, &height));
        case ImageReader::Tiff: return LibraryHandle(ImgReadTiff(file, &width, &height));
        case ImageReader::Bmp: return LibraryHandle(ImgReadBmp(file, &width, &height));
        case ImageReader::Pcx: return LibraryHandle(ImgReadPcx(file, &width, &height));
        case ImageReader::Wmf:
            return LibraryHandle(ImgReadWmf(file, &width, &height, s.m_nOutputSize,
                                            s.m_nOutputSize, s.m_crColor));
        case ImageReader::Gif: {
            ImgColorRef color = 0;
            LibraryHandle handle(ImgReadGif(file, &width, &height, &color));
            if (handle && s.m_bStandalone) s.m_crColor = color;
            return handle;
        }
        case ImageReader::Jpeg: break;
    }
    if (batch && s.m_nZoom == 100 && s.m_nOutputSize > 0)
        return LibraryHandle(ImgReadJpegReduced(file, &width, &height, s.m_nOutputSize));
    return LibraryHandle(ImgReadJpeg(file, &width, &height));
}

}  // namespace

ImageReader ReaderForPath(const std::string& path) {
    if (EndsWith(path, ".JPG")) return ImageReader::Jpeg;
    if (EndsWith(path, ".PNG")) return ImageReader::Png;
    if (EndsWith(path, ".GIF")) return ImageReader::Gif;
    if (EndsWith(path, ".TIF")) return ImageReader::Tiff;
    if (EndsWith(path, ".WMF")) return ImageReader::Wmf;
    if (EndsWith(path, ".BMP")) return ImageReader::Bmp;
    if (EndsWith(path, ".PCX")) return ImageReader::Pcx;
    return ImageReader::Jpeg;
}

bool InstallSource(ImageSession& s, WindowOperations& window, const uint8_t* pixels,
                   unsigned width, unsigned height) {
    ClearSource(s);
    PixelBuffer source = AllocateRgb(width, height);
    if (!source) {
        ReportOutOfMemory(s);
        return false;
    }
    if (source.size != 0) std::memcpy(source.data(), pixels, source.size);
    return InstallSource(s, window, std::move(source));
}

bool InstallSource(ImageSession& s, WindowOperations& /*window*/, PixelBuffer source) {
    ClearSource(s);
    const unsigned width = source.width;
    const unsigned height = source.height;
    s.m_pSource = std::move(source);
    s.m_nSrcWidth = width;
    s.m_nSrcHeight = height;
    s.m_nOutWidth = width;
    s.m_nOutHeight = height;
    SetSourceShape(s);

    // Unattended runs never show the original view; they skip its rendition.
    if (s.m_bBatch) return true;
    s.m_strStatus = "Retrieving";
    PixelBuffer view = AllocateRgb(s.m_nViewWidth, s.m_nViewHeight);
    if (!view) {
        ReportOutOfMemory(s);
        ClearSource(s);
        return false;
    }
    const auto resize = s.m_bDecimate ? &ImgResizeAveraged : &ImgResize;
    // A view whose resize failed stays empty rather than showing unfilled memory.
    if (resize(s.m_pSource.data(), width, height, view.data(), view.width, view.height))
        s.m_pOriginalView = std::move(view);
    return true;
}

bool LoadSourceImage(ImageSession& s, WindowOperations& window, const std::string& path,
                     bool square, bool restore) {
    s.m_strImageFile = path;
    if (square || restore) s.m_bBatch = true;
    {
        WaitCursor wait(window);
        unsigned width = 0;
        unsigned height = 0;
        LibraryHandle handle = ReadImage(s, path, width, height, square);
        if (!handle) {
            if (!s.m_bBatch) {
                ShowLibraryError(s);
                ShowSessionMessage(s, "Could not read image file");
            }
            return false;
        }
        // The session keeps the reader's block itself: copying a large picture into fresh
        // memory costs as much again as faulting that memory in.
        PixelBuffer source = TakeOverHandle(handle, width, height);
        if (!source) {
            if (!s.m_bBatch) ShowSessionMessage(s, "Failed to lock ptr");
            return false;
        }
        if (!InstallSource(s, window, std::move(source))) return false;

        if (square) {
            window.BatchRun();
        } else if (restore) {
            window.RestoreRun();
        } else {
            window.ResetAfterLoad();
            window.MarkOriginalViewForErasing();
            window.SizeOriginalView();
            if (s.m_bStandalone) window.ShowWholeImage();
            window.InvalidateOriginalView();
        }
    }
    window.UpdateTitle();
    return true;
}

}  // namespace core
