// Opens a web address or a file with the desktop's opener, run as a process of its own:
// `xdg-open TARGET`, or `gio open TARGET` where no xdg-open is on PATH. The opener's exit status
// tells whether anything could open the target; the desktop's URL service cannot, as it reports
// success as soon as the opener has started.
//
// A generic xdg-open may wait until the viewer it started exits, so nothing here waits for it:
// the answer comes through a callback from the event loop, never from inside the call. An opener
// still running after a short bound counts as opened (a viewer is up); it is then left to finish
// on its own and reaped when it does. It is never killed, not when the window that asked goes
// away nor when the program ends first.
#pragma once

#include <QUrl>

#include <chrono>
#include <functional>

namespace ui {

// Receives whether the target could be opened; called once.
using OpenDone = std::function<void(bool opened)>;

// How long an opener may run before it counts as having started a viewer.
inline constexpr std::chrono::milliseconds kOpenerBound{2500};

// Starts the desktop's opener on `target` (a local file is passed as its absolute path, anything
// else as the address) and reports through `done`: false when no opener is on PATH, it cannot
// start, it exits with a non-zero status or crashes; true when it exits with 0 or is still running
// after `bound`.
void OpenWithDesktop(const QUrl& target, OpenDone done,
                     std::chrono::milliseconds bound = kOpenerBound);

// How many openers started here are still running or not yet released after they exited.
int RunningDesktopOpeners();

}  // namespace ui
