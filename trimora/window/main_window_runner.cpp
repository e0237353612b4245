/*
 * Hands the window runner a factory that builds the main dialog, attaches its commands and passes
 * on its ownership.
 */
#include "trimora/main_dlg.h"
#include "trimora/options_dlg.h"
#include "trimora/preview_command.h"
#include "trimora/tip_of_the_day.h"
#include "trimora/trimora_app.h"
#include "trimora/trimora_dialogs.h"
#include "trimora/trimora_resources.h"
#include "ui/window_runner.h"

namespace trimora {

int RunMainWindow(MainWindowRequest& request) {
    return ui::RunSessionWindow(request, "trimora", "Trimora", [&request] {
        auto dialog = std::make_unique<CMainDlg>(request.session, TrimoraBitmapModule());
        // Handlers are attached before the dialog is handed over, because a button whose handler
        // is empty does nothing when clicked.
        dialog->onOptions = RunOptionsCommand;
        InstallPreviewCommand(*dialog, DesktopPreviewServices());
        ConnectAboutAndTips(*dialog, {request.openSettings, TipsFilePath()});
        return std::unique_ptr<ui::SessionWindow>(std::move(dialog));
    });
}

}  // namespace trimora
