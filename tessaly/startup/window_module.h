// Tessaly's main window lives in libtessaly_window_module.so (platform/window_module.h), loaded
// only for modes 0 and 1, so the batch runs load no GUI library.
#pragma once

#include "tessaly/tessaly_app.h"

// Exported by the module: fills the services of an interactive run (the main window).
extern "C" bool TessalyWindowServices(tessaly::AppServices* services);

namespace tessaly {

// Services whose window comes from the module, loaded on first use. When it cannot be loaded,
// the run reports why and ends with exit code 1.
AppServices LoadedWindowServices();

}  // namespace tessaly
