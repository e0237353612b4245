#include "core/image_loading.h"

#include "core/library_errors.h"
#include "core/library_handle.h"
#include "loading_helpers.h"

namespace core {

using detail::ClearSource;
using detail::LockedPixels;

bool LoadBuiltInImage(ImageSession& s, WindowOperations& window, const ImgModule& module,
                      int resourceId) {
    ClearSource(s);
    WaitCursor wait(window);
    LibraryBitmap bitmap(ImgLoadBitmapResource(&module, resourceId, s.m_palette.data()));
    if (!bitmap) {
        ShowLibraryError(s);
        return false;
    }
    unsigned width = 0;
    unsigned height = 0;
    LibraryHandle handle(ImgBitmapToRgb(bitmap.get(), &width, &height, s.m_palette.data()));
    bitmap.reset();
    if (!handle) {
        ShowLibraryError(s);
        return false;
    }
    {
        HandleLock lock(handle);
        const uint8_t* pixels = LockedPixels(lock, handle, width, height);
        if (pixels == nullptr) {
            ShowSessionMessage(s, "Failed to lock ptr");
            return false;
        }
        if (!InstallSource(s, window, pixels, width, height)) return false;
    }
    handle.reset();
    // The resets run once the new source is installed, so that they see its size.
    window.ResetForDefaultImage();
    window.SizeOriginalView();
    window.InvalidateOriginalView();
    window.RenderOutputView();
    window.ApplyOutputSizeRule();
    return true;
}

void LoadFirstImage(ImageSession& s, WindowOperations& window, const ImgModule& module) {
    if (!s.m_strImageFile.empty() && LoadSourceImage(s, window, s.m_strImageFile)) return;
    LoadBuiltInImage(s, window, module);
}

}  // namespace core
