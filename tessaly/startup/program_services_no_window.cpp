// The services of a build without the window layer: the main window cannot open.
#include "tessaly_app.h"

#include <cstdio>

namespace tessaly {

AppServices ProgramServices() {
    AppServices services;
    services.runMainWindow = [](core::MainWindowRequest& /*request*/) {
        std::fprintf(stderr,
                     "Tessaly: this build has no main window; run it with /B or /R to square "
                     "an image without one\n");
        return 1;
    };
    return services;
}

}  // namespace tessaly
