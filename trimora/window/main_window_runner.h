// The main window's side of start-up: RunMainWindow (declared in trimora_app.h) creates the GUI
// application, runs CMainDlg modally and gives the exit code.
#pragma once

#include <cstdint>
#include <memory>

class QWidget;
class QWindow;

namespace trimora {

// True when a window can be shown: the Qt platform in effect can really be opened (for X11 and
// Wayland, a connection to the display succeeds).
bool CanOpenDisplay();

// Makes the native window `owner` (an X11 window id here) the transient parent of `dialog` and
// returns the wrapper of that window, which must outlive the dialog. Returns null, and does
// nothing, for ids of 0 or below or when the platform cannot wrap foreign windows.
std::unique_ptr<QWindow> SetNativeOwner(QWidget& dialog, int64_t owner);

}  // namespace trimora
