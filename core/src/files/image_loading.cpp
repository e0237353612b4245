#include "core/files/image_loading.h"

#include "core/files/library_handle.h"
#include "core/files/reader_choice.h"
#include "core/geometry/geometry.h"
#include "core/session/pixel_memory.h"
#include "src/files/loading_helpers.h"

#include <climits>
#include <cstring>

namespace core {

using detail::ClearSource;

namespace {

imgdll::OwnedHandle ReadImage(ImageSession& s, const std::string& path, unsigned& width,
                              unsigned& height, unsigned reducedLongSide) {
    const char* file = path.c_str();
    // A reduced reader asked for a long side it cannot go below reads the picture at full size.
    const unsigned longSide = reducedLongSide > 0 ? reducedLongSide : UINT_MAX;
    switch (ReaderForFile(path)) {
        case ImageReader::Png:
            return imgdll::OwnedHandle(ImgReadPngReduced(file, &width, &height, longSide));
        case ImageReader::Tiff:
            return imgdll::OwnedHandle(ImgReadTiffReduced(file, &width, &height, longSide));
        case ImageReader::Bmp:
            return imgdll::OwnedHandle(ImgReadBmpReduced(file, &width, &height, longSide));
        case ImageReader::Pcx:
            return imgdll::OwnedHandle(ImgReadPcxReduced(file, &width, &height, longSide));
        case ImageReader::Wmf:
            return imgdll::OwnedHandle(ImgReadWmf(file, &width, &height, s.geometry.m_nOutputSize,
                                                  s.geometry.m_nOutputSize,
                                                  s.adjustments.m_crColor));
        case ImageReader::Gif: {
            ImgColorRef color = 0;
            imgdll::OwnedHandle handle(ImgReadGifReduced(file, &width, &height, &color, longSide));
            if (handle && s.mode.m_bStandalone && !s.mode.m_bBatch) s.adjustments.m_crColor = color;
            return handle;
        }
        case ImageReader::Heif:
            return imgdll::OwnedHandle(ImgReadHeifReduced(file, &width, &height, longSide));
        case ImageReader::Webp:
            return imgdll::OwnedHandle(ImgReadWebpReduced(file, &width, &height, longSide));
        case ImageReader::Jxl:
            return imgdll::OwnedHandle(ImgReadJxlReduced(file, &width, &height, longSide));
        case ImageReader::Jpeg: break;
    }
    return imgdll::OwnedHandle(ImgReadJpegReduced(file, &width, &height, longSide));
}

// Keeps the picture information of the file just loaded. A file whose information cannot be
// read is still a picture: it is saved without any.
void KeepPictureInformation(ImageSession& s, const std::string& path) {
    if (!s.options.keepPictureInformation) return;
    const imgdll::OwnedHandle info(ImgReadPictureInfo(path.c_str()));
    if (!info) return;
    const imgdll::HandleLock bytes = info.Lock();
    if (bytes) s.source.pictureInfo.assign(bytes.begin(), bytes.end());
}

}  // namespace

Error InstallSource(ImageSession& s, const uint8_t* pixels, unsigned width, unsigned height) {
    ClearSource(s);
    PixelBuffer source = AllocateRgb(width, height);
    if (!source) return Error::OutOfMemory();
    if (source.size != 0) std::memcpy(source.data(), pixels, source.size);
    return InstallSource(s, std::move(source));
}

Error InstallSource(ImageSession& s, PixelBuffer source) {
    ClearSource(s);
    const unsigned width = source.width;
    const unsigned height = source.height;
    s.source.m_pSource = std::move(source);
    s.source.m_nSrcWidth = width;
    s.source.m_nSrcHeight = height;
    s.geometry.m_nOutWidth = width;
    s.geometry.m_nOutHeight = height;
    s.geometry = SetSourceShape(GeometryInputOf(s), s.geometry);

    // Unattended runs never show the original view: they skip its rendition.
    if (s.mode.m_bBatch) return {};
    s.view.m_strStatus = s.program->originalViewStatus;
    PixelBuffer view = AllocateRgb(s.geometry.m_nViewWidth, s.geometry.m_nViewHeight);
    if (!view) {
        ClearSource(s);
        return Error::OutOfMemory();
    }
    const auto resize = s.UsesPixelAveraging() ? &ImgResizeAveraged : &ImgResize;
    // A view whose resize failed stays empty rather than showing unfilled memory.
    if (resize(s.source.m_pSource.data(), width, height, view.data(), view.width, view.height))
        s.view.m_pOriginalView = std::move(view);
    return {};
}

Error LoadSourceImage(ImageSession& s, const std::string& path, unsigned reducedLongSide) {
    s.files.m_strImageFile = path;
    unsigned width = 0;
    unsigned height = 0;
    imgdll::OwnedHandle handle = ReadImage(s, path, width, height, reducedLongSide);
    if (!handle) return Error::LastLibraryError().Append(Error::CouldNotReadImage());
    // The session keeps the reader's block itself: copying a large picture into fresh memory
    // costs as much again as faulting that memory in.
    PixelBuffer source = TakeOverHandle(handle, width, height);
    if (!source) return Error::LockFailed();
    if (Error error = InstallSource(s, std::move(source))) return error;
    KeepPictureInformation(s, path);
    return {};
}

}  // namespace core
