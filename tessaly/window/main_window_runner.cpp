// RunMainWindow: Tessaly's main window through the shared runner (ui/window_runner.h).
#include "tessaly/main_window_runner.h"
#include "tessaly/main_dlg.h"
#include "tessaly/tessaly_about.h"
#include "tessaly/tessaly_resources.h"
#include "ui/window_runner.h"

namespace tessaly {

int RunMainWindow(core::MainWindowRequest& request) {
    // The lambda holds request by reference, so request must stay alive for as long as the runner
    // may call it.
    return ui::RunSessionWindow(request, "tessaly", "Tessaly", [&request] {
        auto window = std::make_unique<CMainDlg>(request.session, TessalyBitmapModule());
        window->onAbout = [](CMainDlg& owner) {
            // The box lives on the stack while exec() runs; the description it is given is static
            // and outlives it.
            ui::CAboutDlg box(TessalyAboutBox(), &owner);
            box.exec();
        };
        return window;
    });
}

}  // namespace tessaly
