// The main window of a build without the window layer: it cannot open.
#include "main_window_runner.h"

#include <cstdio>

namespace tessaly {

int RunMainWindow(core::MainWindowRequest& /*request*/) {
    std::fprintf(stderr,
                 "Tessaly: this build has no main window; run it with /B or /R to square an "
                 "image without one\n");
    return 1;
}

}  // namespace tessaly
