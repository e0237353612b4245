// How a program's main window is run from start-up: the GUI application, the message boxes, the
// owner window of /H, and the modal run that gives the exit code.
#pragma once

#include "core/runs/program_start.h"
#include "ui/session_window.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace ui {

// True when a window can be shown: the Qt platform in effect can really be opened (for X11 and
// Wayland, a connection to the display succeeds).
bool CanOpenDisplay();

// Makes the native window `owner` (an X11 window id here) the transient parent of `dialog` and
// returns the wrapper of that window, which must outlive the dialog. Returns null, and does
// nothing, for ids of 0 or below or when the platform cannot wrap foreign windows.
std::unique_ptr<QWindow> SetNativeOwner(QWidget& dialog, int64_t owner);

// Runs the main window `makeWindow` builds for `request` as a modal dialog and returns 0 when it
// ended with OK and 1 otherwise. Creates the GUI application when there is none (`program` is
// its name; without a display it says so under `caption` and returns 1), installs the Qt message
// boxes, gives an empty command line's session the platform's button face as its colour, and
// applies the owner window given with /H.
int RunSessionWindow(core::MainWindowRequest& request, const char* program, const char* caption,
                     const std::function<std::unique_ptr<SessionWindow>()>& makeWindow);

}  // namespace ui
