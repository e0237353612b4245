#include "trimora/trimora_dialogs.h"

#include "trimora/main_dlg.h"
#include "trimora/tip_dlg.h"
#include "trimora/trimora_about.h"
#include "ui/about_dlg.h"

namespace trimora {

namespace {

// The settings store for one showing; without one, nothing is kept between runs.
std::unique_ptr<platform::SettingsStore> OpenTipStore(const TipServices& services) {
    std::unique_ptr<platform::SettingsStore> store =
        services.openSettings ? services.openSettings() : nullptr;
    if (!store) store = std::make_unique<platform::MemorySettingsStore>();
    return store;
}

}  // namespace

void ShowTipOfTheDay(QWidget* owner, const TipServices& services) {
    const std::unique_ptr<platform::SettingsStore> store = OpenTipStore(services);
    CTipDlg dialog(*store, services.tipsPath, owner);
    dialog.exec();
}

void ConnectAboutAndTips(CMainDlg& window, TipServices tips, const ui::LinkServices& links) {
    auto shared = std::make_shared<TipServices>(std::move(tips));
    window.onAbout = [links](CMainDlg& owner) {
        ui::CAboutDlg box(TrimoraAboutBox(), &owner, links);
        box.exec();
    };
    window.onTips = [shared](CMainDlg& owner) { ShowTipOfTheDay(&owner, *shared); };
    // Only the first check is the start-up one; it reads (and so advances) a tip even when the
    // dialog stays hidden.
    auto pending = std::make_shared<bool>(true);
    window.onStartupTip = [shared, pending](CMainDlg& owner) {
        if (!*pending) {
            ShowTipOfTheDay(&owner, *shared);
            return;
        }
        *pending = false;
        // Without a settings store there is no start-up setting to honour: no tip then.
        const std::unique_ptr<platform::SettingsStore> store =
            shared->openSettings ? shared->openSettings() : nullptr;
        if (!store) return;
        CTipDlg dialog(*store, shared->tipsPath, &owner);
        if (dialog.m_bShowAtStartup) dialog.exec();
    };
}

}  // namespace trimora
