// Loading an image file, or the built-in picture, as the session's source.
#pragma once

#include "core/image_session.h"
#include "core/window_operations.h"

#include <string>

namespace core {

enum class ImageReader { Jpeg, Png, Gif, Tiff, Wmf, Bmp, Pcx };

// The reader for a path, chosen by its last four characters without regard to case; anything
// unknown (".jpeg", ".tiff", no extension) is read as JPEG.
ImageReader ReaderForPath(const std::string& path);

// Loads `path` as the new source. With `square` the batch run follows the load, with `restore`
// the restore run (at most one is set; either sets m_bBatch for good); otherwise the
// interactive resets (ResetAfterLoad, and ShowWholeImage in standalone mode) and redraws.
// With `square` at zoom 100 a JPEG is read with ImgReadJpegReduced(N = m_nOutputSize): the
// source may then be the picture reduced by 2, 4 or 8, with the exact aspect.
// A failed read shows the library's error and "Could not read image file" unless m_bBatch is
// set, and keeps the previous source. Returns true when the image was loaded.
bool LoadSourceImage(ImageSession& session, WindowOperations& window, const std::string& path,
                     bool square = false, bool restore = false);

// Installs the built-in picture, bitmap resource `resourceId` of `module` (Trimora's is 132,
// 300 x 225). Failures are shown in message boxes. Returns true when a picture was installed.
inline constexpr int kBuiltInPictureId = 132;
bool LoadBuiltInImage(ImageSession& session, WindowOperations& window, const ImgModule& module,
                      int resourceId = kBuiltInPictureId);

// Installs W x H RGB pixels as the source (the common part of both loads): the previous source
// and views are freed, then shape, target, view scale and size follow, and, unless the session
// runs unattended (m_bBatch), the original view rendition. Reports out of memory itself and
// then leaves the session without a source. Returns true on success.
bool InstallSource(ImageSession& session, WindowOperations& window, const uint8_t* pixels,
                   unsigned width, unsigned height);
// The same for a picture already in a buffer of the session's (source.width x source.height).
bool InstallSource(ImageSession& session, WindowOperations& window, PixelBuffer source);

// The window's start: m_strImageFile when set (the built-in picture if that fails), else the
// built-in picture.
void LoadFirstImage(ImageSession& session, WindowOperations& window, const ImgModule& module);

}  // namespace core
