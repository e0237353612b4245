// Puts the About box and the Tip of the Day behind the main window's commands: the About and
// Tips buttons, and the start-up tip check of a standalone start.
#pragma once

#include "platform/settings_store.h"
#include "ui/static_link.h"

#include <functional>
#include <memory>
#include <string>

namespace trimora {

class CMainDlg;

struct TipServices {
    // The store that keeps StartUp, FilePos and TimeStamp (the program's settings store).
    std::function<std::unique_ptr<platform::SettingsStore>()> openSettings;
    std::string tipsPath;  // TipsFilePath() in the program
};

// Command 110 of the application: the Tip of the Day, whatever its start-up setting says.
void ShowTipOfTheDay(QWidget* owner, const TipServices& services);

// Sets the window's onAbout, onTips and onStartupTip. The first start-up check shows the tip
// only when its start-up setting is on (and a settings store exists); later ones act as
// command 110.
void ConnectAboutAndTips(CMainDlg& window, TipServices tips, const ui::LinkServices& links = {});

}  // namespace trimora
