// The services of the real program: settings with QSettings, the desktop folder, the window.
#include "startup/window_module.h"
#include "trimora/trimora_app.h"

#include "platform/qt_settings_store.h"

namespace trimora {
namespace {

// Both settings stores below are opened with this one location, so changing it moves the two
// together.
const platform::SettingsLocation kLocation{"Kelvane", "3DZendrel", "Trimora"};

}  // namespace

AppServices ProgramServices() {
    AppServices services;
    services.openStoredSettings = [] { return platform::OpenNativeSettings(kLocation); };
    services.openProfileSettings = [] {
        return platform::OpenProfileSettings(kLocation, "trimora.ini");
    };
    services.runMainWindow = [](MainWindowRequest& request) { return RunMainWindow(request); };
    services.defaultFolder = [] { return platform::DesktopFolder(); };
    return services;
}

}  // namespace trimora

// C linkage keeps the exported name unmangled, and default visibility exports it even if the build
// hides symbols.
extern "C" __attribute__((visibility("default"))) bool TrimoraWindowServices(
    trimora::AppServices* services) {
    // With a null target nothing is written; on true the caller's whole struct has been replaced.
    if (services == nullptr) return false;
    *services = trimora::ProgramServices();
    return true;
}
