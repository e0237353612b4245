#include "platform/window_module.h"
#include "startup/window_module.h"

#include <string>

namespace tessaly {

AppServices LoadedWindowServices() {
    AppServices services;
    services.runMainWindow = [](core::MainWindowRequest& request) {
        std::string error;
        const AppServices* module = platform::LoadWindowModuleServices<AppServices>(
            "libtessaly_window_module.so", "TessalyWindowServices", KELVANE_INSTALLED_MODULE_DIR,
            error);
        return platform::RunModuleWindow(module, error, "Tessaly", request);
    };
    return services;
}

}  // namespace tessaly
