#include "core/dialogs/options_actions.h"
#include "core/dialogs/options_rules.h"
#include "trimora/main_dlg.h"
#include "trimora/options_dlg.h"

namespace trimora {

void RunOptionsCommand(CMainDlg& window) {
    COptionsDlg dialog(
        window.Session(),
        [&window](const core::OptionsValues& values) { window.Act(core::WriteOptions, values); },
        &window);
    dialog.SetCropSize(core::CropSize(window.Session()));
    // The values OK wrote stay in the session in any case; the geometry follows only when the
    // resize settings were touched.
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed()) return;
    window.Apply([&window] { return window.Act(core::RefitAfterOptions); });
}

}  // namespace trimora
