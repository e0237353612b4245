#include "window_module.h"

#include "platform/executable_path.h"
#include "platform/message_box.h"
#include "platform/shared_library.h"

#include <string>

namespace trimora {
namespace {

using ServicesEntry = bool (*)(AppServices*);

// The module's services, loaded once and kept for the life of the process.
const AppServices* ModuleServices(std::string& error) {
    static AppServices services;
    static std::string loadError;
    static const bool loaded = [] {
        const std::string folder = platform::ExecutableDirectory();
        // The installed module folder, then the build tree's lib/ and the program's own folder.
        const std::string candidates[] = {
#ifdef KELVANE_MODULE_DIR_FROM_BIN
            folder + "/" KELVANE_MODULE_DIR_FROM_BIN "/libtrimora_window_module.so",
#endif
            folder + "/../lib/libtrimora_window_module.so",
            folder + "/libtrimora_window_module.so"};
        platform::SharedLibrary module;
        for (const std::string& path : candidates) {
            module = platform::SharedLibrary::Open(path, platform::SymbolScope::Local);
            if (module.IsOpen()) break;
            if (loadError.empty()) loadError = module.Error();
        }
        if (!module.IsOpen()) return false;
        const auto entry = module.Symbol<ServicesEntry>("TrimoraWindowServices");
        // The services point into the module for the rest of the process.
        module.KeepLoadedUntilExit();
        if (entry == nullptr || !entry(&services)) {
            loadError = "the window module has no services";
            return false;
        }
        return true;
    }();
    error = loadError;
    return loaded ? &services : nullptr;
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
        if (module == nullptr) {
            platform::ShowMessageBox("Trimora", "The main window cannot be loaded: " + error);
            return 1;
        }
        return module->runMainWindow(request);
    };
    return services;
}

}  // namespace trimora
