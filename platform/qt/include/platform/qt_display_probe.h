// Whether Qt could open its platform here, asked before any QApplication exists: Qt ends the
// process (SIGABRT) when the platform it was told to use cannot be opened, so a program that
// must fail cleanly without a display asks first.
#pragma once

namespace platform {

// The platform list Qt would use: QT_QPA_PLATFORM when set, else the session's default
// ("wayland;xcb" in a Wayland session, "xcb" otherwise; the platform's own elsewhere).
const char* DefaultQtPlatforms();

// True when one of the ';'-separated platforms in `platforms` (Qt's -platform syntax, arguments
// after ':' ignored) can be opened: its plug-in is installed and, for xcb and wayland, a
// connection to the display really succeeds (it is closed again at once).
bool CanOpenQtPlatform(const char* platforms);

}  // namespace platform
