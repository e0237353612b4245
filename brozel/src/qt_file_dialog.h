// Shows one of the four file dialogs with Qt and reports what the user chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brozel/dialog_kind.h"

namespace brozel {

struct DialogRequest {
    DialogKind kind = DialogKind::OpenFile;
    std::uint32_t owner = 0;       // native window id made the dialog's transient parent
    std::string initialFolder;     // used when it names an existing folder
    std::string proposedFileName;  // proposed by the save dialog
    std::string title;             // the dialog's default title when empty
    std::string defaultExtension;  // appended when the user types a name without one
    std::string filter;            // "description|pattern|...": the file-type list
};

struct DialogAnswer {
    bool accepted = false;
    std::string folder;                      // the folder the dialog was showing
    std::vector<std::string> selectedPaths;  // full paths, UTF-8
};

// Runs the dialog modally on the calling thread, which must own the QApplication.
DialogAnswer RunFileDialog(const DialogRequest& request);

}  // namespace brozel
