/*
 * Builds an AppServices whose four entries forward to the table that a shared library exports.
 * Each entry asks ModuleServices for that table when it is called, so building the services loads
 * nothing. When the table is null, the two settings entries give null, the folder entry gives an
 * empty string and the window entry returns an error code.
 */
#include "core/errors/error_report.h"
#include "platform/window_module.h"
#include "startup/window_module.h"

#include <string>

namespace trimora {
namespace {

// The exported function is named as text, so a rename of the declaration in window_module.h must
// be repeated here by hand.
const platform::WindowModule<AppServices>& ModuleServices() {
    return platform::LoadWindowModuleServices<AppServices>(
        "libtrimora_window_module.so", "TrimoraWindowServices", KELVANE_INSTALLED_MODULE_DIR);
}

}  // namespace

AppServices LoadedWindowServices() {
    AppServices services;
    services.openStoredSettings = []() -> std::unique_ptr<platform::SettingsStore> {
        const AppServices* module = ModuleServices().services;
        return module != nullptr ? module->openStoredSettings() : nullptr;
    };
    services.openProfileSettings = []() -> std::unique_ptr<platform::SettingsStore> {
        const AppServices* module = ModuleServices().services;
        return module != nullptr ? module->openProfileSettings() : nullptr;
    };
    services.defaultFolder = []() -> std::string {
        const AppServices* module = ModuleServices().services;
        return module != nullptr ? module->defaultFolder() : std::string();
    };
    // Without its module the window cannot open: the run says why and ends with exit code 1.
    services.runMainWindow = [](MainWindowRequest& request) {
        const platform::WindowModule<AppServices>& module = ModuleServices();
        if (module.services == nullptr) {
            core::ReportError("Trimora", core::Error::WindowModuleNotLoaded(module.failure));
            return 1;
        }
        return module.services->runMainWindow(request);
    };
    return services;
}

}  // namespace trimora
