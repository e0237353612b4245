#include "platform/window_module.h"
#include "startup/window_module.h"

#include <string>

namespace trimora {
namespace {

const AppServices* ModuleServices(std::string& error) {
    return platform::LoadWindowModuleServices<AppServices>("libtrimora_window_module.so",
                                                           "TrimoraWindowServices",
                                                           KELVANE_INSTALLED_MODULE_DIR, error);
}

}  // namespace

AppServices LoadedWindowServices() {
    AppServices services;
    services.openStoredSettings = []() -> std::unique_ptr<platform::SettingsStore> {
        std::string error;
        const AppServices* module = ModuleServices(error);
        return module != nullptr ? module->openStoredSettings() : nullptr;
    };
    services.openProfileSettings = []() -> std::unique_ptr<platform::SettingsStore> {
        std::string error;
        const AppServices* module = ModuleServices(error);
        return module != nullptr ? module->openProfileSettings() : nullptr;
    };
    services.defaultFolder = []() -> std::string {
        std::string error;
        const AppServices* module = ModuleServices(error);
        return module != nullptr ? module->defaultFolder() : std::string();
    };
    services.runMainWindow = [](MainWindowRequest& request) {
        std::string error;
        const AppServices* module = ModuleServices(error);
        return platform::RunModuleWindow(module, error, "Trimora", request);
    };
    return services;
}

}  // namespace trimora
