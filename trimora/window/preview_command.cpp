#include "trimora/preview_command.h"

#include "core/files/library_errors.h"
#include "core/pipeline/preview.h"
#include "platform/private_folder.h"
#include "trimora/main_dlg.h"
#include "trimora/preview_dlg.h"

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace trimora {
namespace {

constexpr const char* kFolderPrefix = "trimora-preview-";

// Owned by the main window as a child object, so that its destructor runs when the window goes:
// it deletes the preview files and then the folder, unless something else was put there.
class PreviewCommand final : public QObject {
public:
    PreviewCommand(CMainDlg& dialog, PreviewServices services)
        : QObject(&dialog),
          m_dialog(dialog),
          m_session(dialog.Session()),
          m_removePreviewFiles(dialog.BindAction(core::RemovePreviewFiles)),
          m_services(std::move(services)) {}

    // Runs while the window is destroyed: its child objects go after the window's own parts.
    ~PreviewCommand() override {
        m_removePreviewFiles();
        if (m_folder) platform::RemoveEmptyFolder(*m_folder);
    }
    PreviewCommand(const PreviewCommand&) = delete;
    PreviewCommand& operator=(const PreviewCommand&) = delete;

    void Run() {
        if (m_session.options.m_bPreviewSave)
            ShowInViewer();
        else
            ShowInWindow();
    }

private:
    void ShowInWindow() {
        const core::Error error = m_dialog.RunLong(core::RenderPreviewImage);
        if (core::IsCancelled(error)) return;
        m_dialog.Report(error);
        {
            CPreviewDlg preview(m_session);
            preview.OnInitDialog();
            preview.exec();
        }
        m_dialog.Act(core::ReleasePreviewImage);
    }

    void ShowInViewer() {
        core::PreviewFile file;
        if (const std::optional<std::string> folder = Folder())
            file = m_dialog.RunLong(core::SavePreviewFile, *folder);
        else
            file.error = core::Error::Library(IMG_ERR_FILE_OPEN);
        m_dialog.Report(file.error);
        // A failed save may leave an earlier preview of the same type in place: showing it
        // would pass an old output off as the current one.
        if (file.error) return;
        if (!m_services.openFile) {
            ReportNoViewer(file.extension);
            return;
        }
        // The viewer's answer may come after the window has gone, taking this command along.
        m_services.openFile(
            QFile::decodeName(QByteArray::fromStdString(file.path)),
            [command = QPointer<PreviewCommand>(this), extension = file.extension](bool opened) {
                if (command && !opened) command->ReportNoViewer(extension);
            });
    }

    void ReportNoViewer(const std::string& extension) {
        if (m_services.beep) m_services.beep();
        m_dialog.Report(core::Error::NoViewer(extension));
    }

    // The private folder, made on the first preview that writes a file.
    std::optional<std::string> Folder() {
        if (!m_folder && m_services.temporaryRoot)
            m_folder = platform::CreatePrivateFolder(m_services.temporaryRoot(), kFolderPrefix);
        return m_folder;
    }

    CMainDlg& m_dialog;
    const core::ImageSession& m_session;
    std::function<void()> m_removePreviewFiles;
    PreviewServices m_services;
    std::optional<std::string> m_folder;
};

}  // namespace

PreviewServices DesktopPreviewServices() {
    PreviewServices services;
    services.openFile = [](const QString& path, ui::OpenDone done) {
        ui::OpenWithDesktop(QUrl::fromLocalFile(path), std::move(done));
    };
    services.temporaryRoot = [] { return platform::UserTemporaryRoot(); };
    services.beep = [] { QApplication::beep(); };
    return services;
}

void InstallPreviewCommand(CMainDlg& dialog, PreviewServices services) {
    auto* command = new PreviewCommand(dialog, std::move(services));
    dialog.onPreview = [command](CMainDlg&) { command->Run(); };
}

}  // namespace trimora
