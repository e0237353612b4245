#include "core/dialogs/options_actions.h"
#include "core/dialogs/options_rules.h"
#include "trimora/main_dlg.h"
#include "trimora/options_dlg.h"

namespace trimora {

void RunOptionsCommand(CMainDlg& window) {
    core::ImageSession& session = window.Session();
    COptionsDlg dialog(session, &window);
    dialog.SetCropSize(core::CropSize(session));
    // The values OK wrote stay in the session in any case; the geometry follows only when the
    // resize settings were touched.
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed()) return;
    window.Apply([&session] { return core::RefitAfterOptions(session); });
}

}  // namespace trimora
