// The window module's entry: the services of an interactive run (the main window).
#include "startup/window_module.h"
#include "tessaly/main_window_runner.h"

namespace tessaly {

AppServices ProgramServices() {
    AppServices services;
    services.runMainWindow = [](core::MainWindowRequest& request) {
        return RunMainWindow(request);
    };
    return services;
}

}  // namespace tessaly

extern "C" __attribute__((visibility("default"))) bool TessalyWindowServices(
    tessaly::AppServices* services) {
    if (services == nullptr) return false;
    *services = tessaly::ProgramServices();
    return true;
}
