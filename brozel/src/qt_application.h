// The Qt application object the dialogs need. Brozel lives in a JVM's process, which normally has
// none: the first call creates one on the calling thread and keeps it for the life of the process.
#pragma once

namespace brozel {

// True when widgets can be shown on the calling thread: a QApplication exists and belongs to this
// thread, or none existed and one could be created here. False when the process has a Qt
// application of another kind or thread, or when no display can be reached (creating the
// application would then end the process).
bool EnsureApplication();

// True when a QApplication exists and belongs to the calling thread.
bool ApplicationUsableOnThisThread();

}  // namespace brozel
