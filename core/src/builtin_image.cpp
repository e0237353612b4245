/*
 * Loads a bitmap resource as the session's source picture: the library's bitmap is converted to an
 * RGB block, the block becomes a pixel buffer, and InstallSource hands that to the session.
 */
#include "core/image_loading.h"

#include "core/library_handle.h"
#include "core/pixel_memory.h"
#include "src/loading_helpers.h"

namespace core {

using detail::ClearSource;

Error LoadBuiltInImage(ImageSession& s, const ImgModule& module, int resourceId) {
    // Cleared before the resource is loaded, so a failure further down leaves no source.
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
    if (!source) return Error::Message("Failed to lock ptr");
    return InstallSource(s, std::move(source));
}

}  // namespace core
