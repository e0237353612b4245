// Message boxes for the windowless launchers. Qt is loaded only when a box must really be shown
// on a display: the presenter loads the small Qt plug-in libkelvane_launcher_qtbox.so on first
// use when DISPLAY or WAYLAND_DISPLAY is set, and prints "caption: text" to standard error when
// there is no display, the plug-in cannot be loaded or KELVANE_NONINTERACTIVE=1.
#pragma once

namespace launcher {

// Name of the plug-in, found through the launcher's library search path (beside it when
// installed).
inline constexpr char kQtMessageBoxPlugin[] = "libkelvane_launcher_qtbox.so";
inline constexpr char kQtMessageBoxEntry[] = "KelvaneLauncherShowMessageBox";

// Installs the presenter for the rest of the process.
void InstallLauncherMessageBoxes();

}  // namespace launcher
