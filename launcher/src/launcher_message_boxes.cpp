#include "launcher/launcher_message_boxes.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/message_box.h"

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

ShowFunction LoadQtPlugin() {
    void* plugin = ::dlopen(kQtMessageBoxPlugin, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) return nullptr;
    return reinterpret_cast<ShowFunction>(::dlsym(plugin, kQtMessageBoxEntry));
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
