/*
 * Makes a bitmap from the module's resources the session's source, passing it from library bitmap
 * to RGB block to pixel buffer; each stage that fails returns its own error.
 */
#include "core/files/image_loading.h"

#include "core/files/library_handle.h"
#include "core/session/pixel_memory.h"
#include "src/files/loading_helpers.h"

namespace core {

using detail::ClearSource;

Error LoadBuiltInImage(ImageSession& s, const ImgModule& module, int resourceId) {
    ClearSource(s);
    LibraryBitmap bitmap(ImgLoadBitmapResource(&module, resourceId, s.view.m_palette.data()));
    if (!bitmap) return Error::LastLibraryError();
    unsigned width = 0;
    unsigned height = 0;
    imgdll::OwnedHandle handle(
        ImgBitmapToRgb(bitmap.get(), &width, &height, s.view.m_palette.data()));
    bitmap.reset();
    if (!handle) return Error::LastLibraryError();
    PixelBuffer source = TakeOverHandle(handle, width, height);
    if (!source) return Error::LockFailed();
    // InstallSource takes the sizes from the buffer and sets up the geometry, so neither is done
    // here.
    return InstallSource(s, std::move(source));
}

}  // namespace core
