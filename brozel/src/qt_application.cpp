#include "qt_application.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QPixmapCache>
#include <QThread>

namespace brozel {
namespace {

// Qt's X11 platform ends the process when it cannot connect, so the display is tried first. An
// explicit QT_QPA_PLATFORM (offscreen, wayland, ...) is trusted as given.
bool DisplayReachable() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// QApplication keeps references to argc and argv, so they live in static storage.
int g_argc = 1;
char g_programName[] = "Brozel";
char* g_argv[] = {g_programName, nullptr};

}  // namespace

bool ApplicationUsableOnThisThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(application) != nullptr &&
           application->thread() == QThread::currentThread();
}

bool EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return ApplicationUsableOnThisThread();
    if (!DisplayReachable()) return false;
    // Never destroyed: the JVM ends the process from another thread, after this one may be gone,
    // and tearing Qt down there is not safe. The pointer keeps it reachable until exit.
    static QApplication* const application = new QApplication(g_argc, g_argv);
    return application != nullptr && ApplicationUsableOnThisThread();
}

void ReleaseIdleResources() {
    if (ApplicationUsableOnThisThread()) QPixmapCache::clear();
}

}  // namespace brozel
