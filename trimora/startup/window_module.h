// The main window lives in a module of its own (libtrimora_window_module.so beside the program's
// libraries), loaded only when a window is to open, so the unattended runs load no GUI library.
#pragma once

#include "trimora/trimora_app.h"

// Exported by the module: fills the services of an interactive run (stored settings through
// QSettings, the desktop folder, the main window).
extern "C" bool TrimoraWindowServices(trimora::AppServices* services);

namespace trimora {

// Services whose settings and window come from the module, loaded on first use. When it cannot
// be loaded, the window reports why and the run ends with exit code 1.
AppServices LoadedWindowServices();

}  // namespace trimora
