// The Preview command's work on the session: the full-size rendition the Preview window shows,
// and the preview file written for the desktop's viewer. Both leave the session as they found
// it, except that a written preview file is remembered (m_strPreviewBase, m_bPreviewWritten) so
// that RemovePreviewFiles can delete it when the window goes.
#pragma once

#include "core/errors/error.h"
#include "core/session/image_session.h"

#include <string>

namespace core {

// The preview file's name without extension, inside the preview folder.
inline constexpr const char* kPreviewBaseName = "VexaPreview";

// The preview file's extension for output type `saveAs`: ".WEBP" and ".AVIF" for those two types,
// ".BMP" for the BMP types, the indexed type and any other number above them, ".PNG" for the two
// PNG types, ".JPG" for everything else.
std::string PreviewExtension(int saveAs);

// Renders the full-size output, as a save would, into m_pPreviewImage (empty when nothing could
// be rendered, with the error).
Error RenderPreviewImage(ImageSession& session);
// Frees the full-size render once the Preview window has closed.
void ReleasePreviewImage(ImageSession& session);

struct PreviewFile {
    std::string path;       // the file written, or attempted
    std::string extension;  // ".JPG", ".PNG" or ".BMP"
    Error error;            // the save's failure; the file may be missing or stale then
};

// Saves the output in the type m_nSaveAs to "VexaPreview" plus its extension in `folder` (given
// with its trailing separator), the way a save without a dialog does: in an interactive run it
// writes the state line as well, once the file is written. m_strOutputFile is kept as it was.
PreviewFile SavePreviewFile(ImageSession& session, const std::string& folder);

// Deletes the preview files of every type once one was written; a failed deletion is ignored.
void RemovePreviewFiles(ImageSession& session);

}  // namespace core
