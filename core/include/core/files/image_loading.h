// Loading an image file, or the built-in picture, as the session's source. These only load: the
// resets and redraws that follow a load are the session actions' (session_actions.h), the runs
// without a window are unattended_runs.h's.
#pragma once

#include "core/errors/error.h"
#include "core/files/reader_choice.h"
#include "core/session/image_session.h"

#include <string>

namespace core {

// Reads `path` with the reader ReaderForFile chooses (reader_choice.h) and installs it as the new
// source; m_strImageFile becomes `path` in any case. A GIF's colour becomes m_crColor in standalone
// mode unless the load is unattended (m_bBatch); a metafile is drawn at most N x N over m_crColor.
// With `reducedLongSide` set, a JPEG, PNG, GIF, TIFF, BMP or PCX is read with its reduced reader
// (ImgReadJpegReduced, ImgReadPngReduced, ...): the source may then be the picture reduced (a
// JPEG by libjpeg's scaling m/8, the others by averaging k x k blocks), always with the exact
// aspect and at least that long side, so the output's size is the one a full-size read gives.
// A metafile is drawn at its size as before. On failure
// the previous source stays and the error says why: the library's text followed by "Could not
// read image file", "Failed to lock ptr", or out of memory.
Error LoadSourceImage(ImageSession& session, const std::string& path, unsigned reducedLongSide = 0);

// The built-in picture's bitmap resource (Trimora's is 132, 300 x 225).
inline constexpr int kBuiltInPictureId = 132;
// Frees the current source and installs bitmap resource `resourceId` of `module`.
Error LoadBuiltInImage(ImageSession& session, const ImgModule& module,
                       int resourceId = kBuiltInPictureId);

// Installs W x H RGB pixels as the source (the common part of both loads): the previous source
// and views are freed, then shape, target, view scale and size follow, and, unless the session
// runs unattended (m_bBatch), the original view rendition. Out of memory leaves the session
// without a source.
Error InstallSource(ImageSession& session, const uint8_t* pixels, unsigned width, unsigned height);
// The same for a picture already in a buffer of the session's (source.width x source.height).
Error InstallSource(ImageSession& session, PixelBuffer source);

}  // namespace core
