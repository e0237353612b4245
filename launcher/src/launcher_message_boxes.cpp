#include "launcher/launcher_message_boxes.h"

#include <cstdlib>

#include "platform/message_box.h"
#include "platform/shared_library.h"

namespace launcher {
namespace {

using ShowFunction = int (*)(const platform::MessageBoxRequest* request);

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The plugin stays loaded until the process ends: Qt keeps state of it (the application
// object, its platform plugin) that must not outlive its code.
ShowFunction LoadQtPlugin() {
    platform::SharedLibrary plugin =
        platform::SharedLibrary::Open(kQtMessageBoxPlugin, platform::SymbolScope::Local);
    if (!plugin.IsOpen()) return nullptr;
    const auto show = plugin.Symbol<ShowFunction>(kQtMessageBoxEntry);
    plugin.KeepLoadedUntilExit();
    return show;
}

class LauncherMessageBoxPresenter final : public platform::MessageBoxPresenter {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        if (!HasDisplay()) return platform::PrintMessageBox(request);
        static const ShowFunction show = LoadQtPlugin();
        if (show == nullptr) return platform::PrintMessageBox(request);
        return static_cast<platform::MessageAnswer>(show(&request));
    }
};

}  // namespace

void InstallLauncherMessageBoxes() {
    static LauncherMessageBoxPresenter presenter;
    platform::SetMessageBoxPresenter(&presenter);
}

}  // namespace launcher
