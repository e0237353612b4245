#include "main_window_runner.h"

#include "main_dlg.h"
#include "options_dlg.h"
#include "platform/message_box.h"
#include "platform/qt_display_probe.h"
#include "platform/qt_message_box.h"
#include "platform/qt_native_owner.h"
#include "preview_command.h"
#include "tip_of_the_day.h"
#include "trimora_app.h"
#include "trimora_dialogs.h"
#include "trimora_resources.h"

#include <QApplication>
#include <QPalette>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace trimora {

bool CanOpenDisplay() { return platform::CanOpenQtPlatform(platform::DefaultQtPlatforms()); }

std::unique_ptr<QWindow> SetNativeOwner(QWidget& dialog, int64_t owner) {
    if (owner <= 0) return nullptr;
    return platform::AttachNativeOwner(dialog, static_cast<WId>(owner));
}

int RunMainWindow(MainWindowRequest& request) {
    std::unique_ptr<QApplication> application;
    int argc = request.argc;
    char program[] = "trimora";
    char* fallbackArgv[] = {program, nullptr};
    if (QApplication::instance() == nullptr) {
        if (!CanOpenDisplay()) {
            platform::ShowMessageBox("Trimora", "No display can be opened for the main window");
            return 1;
        }
        if (argc < 1 || request.argv == nullptr) argc = 1;
        application = std::make_unique<QApplication>(
            argc, request.argc >= 1 && request.argv != nullptr ? request.argv : fallbackArgv);
    }
    platform::InstallQtMessageBoxes();

    core::ImageSession& session = request.session;
    // Without a command line the session colour is the platform's button face.
    if (request.mode == core::kStartEmpty) {
        const QColor face = QApplication::palette().color(QPalette::Button);
        session.m_crColor = IMG_RGB(face.red(), face.green(), face.blue());
    }

    int exitCode = 1;
    std::unique_ptr<QWindow> owner;  // outlives the dialog it parents
    {
        CMainDlg dialog(session, TrimoraBitmapModule());
        dialog.onOptions = RunOptionsCommand;
        InstallPreviewCommand(dialog, DesktopPreviewServices());
        if (request.options.ownerWindowGiven)
            owner = SetNativeOwner(dialog, request.options.ownerWindow);
        ConnectAboutAndTips(dialog, {request.openSettings, TipsFilePath()});
        dialog.OnInitDialog();
        request.windowOpened = true;
        exitCode = dialog.exec() == QDialog::Accepted ? 0 : 1;
    }
    return exitCode;
}

}  // namespace trimora
