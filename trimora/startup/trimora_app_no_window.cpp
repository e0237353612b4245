// Stand-in for the main window in a build without the window layer.
#include "trimora_app.h"

#include <cstdio>

namespace trimora {

int RunMainWindow(MainWindowRequest& /*request*/) {
    std::fprintf(stderr,
                 "Trimora: this build has no main window; run it with /B or /R to convert "
                 "an image without one\n");
    return 1;
}

}  // namespace trimora
