#include "core/errors/error_report.h"
#include "platform/window_module.h"
#include "startup/window_module.h"

namespace tessaly {

AppServices LoadedWindowServices() {
    AppServices services;
    // Without its module the window cannot open: the run says why and ends with exit code 1.
    services.runMainWindow = [](core::MainWindowRequest& request) {
        const platform::WindowModule<AppServices>& module =
            platform::LoadWindowModuleServices<AppServices>("libtessaly_window_module.so",
                                                            "TessalyWindowServices",
                                                            KELVANE_INSTALLED_MODULE_DIR);
        if (module.services == nullptr) {
            core::ReportError("Tessaly", core::Error::WindowModuleNotLoaded(module.failure));
            return 1;
        }
        return module.services->runMainWindow(request);
    };
    return services;
}

}  // namespace tessaly
