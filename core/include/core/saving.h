// Saving the output in the session's output type.
#pragma once

#include "core/image_session.h"
#include "core/window_operations.h"

#include <string>

namespace core {

inline constexpr const char* kDefaultOutputFile = "fileout.jpg";

// The Save dialog's request for the session: title "File to save as", the six-type filter,
// m_nSaveAs selected, "*.bmp" / "*.png" / "*.jpg" proposed, m_strOutputDir as folder.
SaveDialogRequest MakeSaveDialogRequest(const ImageSession& session);

// True when SaveOutput writes without asking: hosted mode (m_bStandalone clear), a batch mode,
// or a preview save.
bool SavesWithoutDialog(const ImageSession& session);

// Renders the output at full size and writes it. Without a dialog (see SavesWithoutDialog) the
// type is JPEG, or m_nSaveAs for a preview; an empty m_strOutputFile becomes "fileout.jpg"; the
// state line is written unless m_bBatch is set. With a dialog, the window's AskSaveFile decides
// file and type (cancel ends the save). Failures are shown in message boxes. Returns true when
// the file was written.
bool SaveOutput(ImageSession& session, WindowOperations& window);

// Writes a rendered w x h RGB picture as output type `type` (any unknown type as JPEG) with the
// session's quality, progressive flag and colour. Shows the library's error on failure.
bool WriteOutputFile(const ImageSession& session, const std::string& file, int type,
                     const uint8_t* rgb, unsigned width, unsigned height);

}  // namespace core
