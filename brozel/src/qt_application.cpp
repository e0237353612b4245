#include "src/qt_application.h"

#include <QApplication>
#include <QPixmapCache>
#include <QThread>

#include "platform/qt_display_probe.h"

namespace brozel {
namespace {

// Qt ends the process, and with it the JVM, when its platform cannot be opened, so the platform
// in effect (QT_QPA_PLATFORM or the default) is tried first.
bool DisplayReachable() { return platform::CanOpenQtPlatform(platform::DefaultQtPlatforms()); }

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
