#include "core/image_loading.h"

#include "core/library_errors.h"
#include "core/library_handle.h"
#include "core/pixel_memory.h"
#include "loading_helpers.h"

namespace core {

using detail::ClearSource;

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
    PixelBuffer source = TakeOverHandle(handle, width, height);
    if (!source) {
        ShowSessionMessage(s, "Failed to lock ptr");
        return false;
    }
    if (!InstallSource(s, window, std::move(source))) return false;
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
