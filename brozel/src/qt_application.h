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

// Drops what Qt keeps alive between dialogs on the application's thread. Qt's pixmap cache runs a
// timer there; the JVM ends the process from another thread, and Qt warns at exit about a timer
// it cannot stop from there. Does nothing on another thread.
void ReleaseIdleResources();

// Calls ReleaseIdleResources when it goes out of scope.
struct IdleResourcesRelease {
    IdleResourcesRelease() = default;
    ~IdleResourcesRelease() { ReleaseIdleResources(); }
    IdleResourcesRelease(const IdleResourcesRelease&) = delete;
    IdleResourcesRelease& operator=(const IdleResourcesRelease&) = delete;
};

}  // namespace brozel
