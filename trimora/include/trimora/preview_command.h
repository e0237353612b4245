// The main window's "&Preview..." command: the output in the Preview window, or, with "Preview
// Actual Output Image" set, written as a real file of the chosen type and opened with the
// desktop's viewer. The preview files live in a private folder made on first use and are
// deleted, with the folder, when the main window goes.
#pragma once

#include "ui/desktop_opener.h"

#include <QString>

#include <functional>
#include <string>

namespace trimora {

class CMainDlg;

// What the command needs from the desktop; tests put their own in place.
struct PreviewServices {
    // Opens a file with the viewer the desktop associates with its type and answers through
    // `done`, now or later, with false when none can.
    std::function<void(const QString& path, ui::OpenDone done)> openFile;
    // The folder in which the private preview folder is made.
    std::function<std::string()> temporaryRoot;
    std::function<void()> beep;
};

// The desktop's opener, this user's temporary root and the application's beep.
PreviewServices DesktopPreviewServices();

// Makes the Preview button of `dialog` run the command with `services`.
void InstallPreviewCommand(CMainDlg& dialog, PreviewServices services);

}  // namespace trimora
