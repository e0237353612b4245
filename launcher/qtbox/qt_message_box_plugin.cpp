// Qt plug-in of the launchers: shows one message box, creating the QApplication on first use.
// Loaded with dlopen only when a box is due and a display is announced, so the launchers start
// without Qt.
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt_display_probe.h"
#include "platform/qt_message_box.h"

namespace {

// Platforms to try in order without an explicit choice.
const char* PlatformList() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0' ? "wayland;xcb;offscreen" : "xcb;offscreen";
}

// The plug-in's QApplication and the arguments it keeps references to for its whole life.
class PluginApplication {
public:
    PluginApplication() {
        m_arguments.push_back(m_programName.data());
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        if (chosen != nullptr && *chosen != '\0') m_platforms = chosen;
        // Qt ends the process when no platform of the list opens; offscreen always does, and
        // QtMessageBoxPresenter prints the box there.
        if (!platform::CanOpenQtPlatform(m_platforms.c_str())) m_platforms = "offscreen";
        m_arguments.push_back(m_platformSwitch.data());
        m_arguments.push_back(m_platforms.data());
        m_argumentCount = static_cast<int>(m_arguments.size());
        m_arguments.push_back(nullptr);
        m_application = std::make_unique<QApplication>(m_argumentCount, m_arguments.data());
    }

private:
    std::string m_programName = "kelvane-launcher";
    std::string m_platformSwitch = "-platform";
    std::string m_platforms = PlatformList();
    std::vector<char*> m_arguments;
    int m_argumentCount = 0;
    std::unique_ptr<QApplication> m_application;
};

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static PluginApplication application;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int KelvaneLauncherShowMessageBox(
    const platform::MessageBoxRequest* request) {
    EnsureApplication();
    platform::QtMessageBoxPresenter presenter;
    return static_cast<int>(presenter.Show(*request));
}
