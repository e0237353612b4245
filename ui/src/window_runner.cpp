/*
 * Runs a session window as a modal dialog and turns its result into an exit code: 0 when accepted,
 * otherwise 1. RunSessionWindow first makes sure there is a QApplication, then prepares message
 * boxes and the start colour, and only then builds, initialises and executes the dialog. An
 * application that already exists is used as it is.
 */
#include "ui/window_runner.h"

#include "core/errors/error_report.h"
#include "core/session/session_actions.h"
#include "platform/qt_display_probe.h"
#include "platform/qt_message_box.h"
#include "platform/qt_native_owner.h"

#include <QApplication>
#include <QPalette>
#include <QWindow>

#include <cstdlib>

namespace ui {

bool CanOpenDisplay() { return platform::CanOpenQtPlatform(platform::DefaultQtPlatforms()); }

// An owner of 0 or less means none. The caller must keep the returned window for as long as the
// dialog lives.
std::unique_ptr<QWindow> SetNativeOwner(QWidget& dialog, int64_t owner) {
    if (owner <= 0) return nullptr;
    return platform::AttachNativeOwner(dialog, static_cast<WId>(owner));
}

int RunSessionWindow(core::MainWindowRequest& request, const char* program, const char* caption,
                     const std::function<std::unique_ptr<SessionWindow>()>& makeWindow) {
    std::unique_ptr<QApplication> application;
    int argc = request.argc;
    std::string name = program;
    char* fallbackArgv[] = {name.data(), nullptr};
    if (QApplication::instance() == nullptr) {
        // Tested before the application is constructed, because Qt aborts the process when it
        // can't load a platform plugin.
        if (!CanOpenDisplay()) {
            core::ReportError(caption, core::Error::NoDisplay());
            return 1;
        }
        const bool given = request.argc >= 1 && request.argv != nullptr;
        if (!given) argc = 1;
        application = std::make_unique<QApplication>(argc, given ? request.argv : fallbackArgv);
    }
    platform::InstallQtMessageBoxes();

    // Without a command line the session colour is the platform's button face.
    if (request.mode == core::kStartEmpty) {
        // The palette is read here because it needs the application set up above.
        const QColor face = QApplication::palette().color(QPalette::Button);
        core::SetStartColour(request.session, IMG_RGB(face.red(), face.green(), face.blue()));
    }

    int exitCode = 1;
    std::unique_ptr<QWindow> owner;  // outlives the dialog it parents
    {
        const std::unique_ptr<SessionWindow> dialog = makeWindow();
        if (request.options.ownerWindowGiven)
            owner = SetNativeOwner(*dialog, request.options.ownerWindow);
        dialog->OnInitDialog();
        // Set before exec(), so a caller can tell a cancelled dialog from a missing display,
        // though both return 1.
        request.windowOpened = true;
        exitCode = dialog->exec() == QDialog::Accepted ? 0 : 1;
    }
    return exitCode;
}

}  // namespace ui
