/*
 * Runs one modal Qt file dialog for a request and hands back the folder and paths the user
 * accepted. RunFileDialog sets up the dialog completely before exec, which blocks until the user
 * closes it, and only then reads the selection. Like every Qt widget, the dialog needs a
 * QApplication and must be created on that application's thread.
 */
#include "src/qt_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>
#include <memory>

#include "platform/qt_file_filter.h"
#include "platform/qt_native_owner.h"

namespace brozel {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetKind(QFileDialog& dialog, DialogKind kind) {
    switch (kind) {
        case DialogKind::OpenFile:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case DialogKind::SaveFile:
            // Qt asks before replacing an existing file unless told otherwise.
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
        case DialogKind::OpenFiles:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case DialogKind::ChooseFolder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            // Qt honours this option only in Directory mode, so it goes together with the file
            // mode set above.
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
            break;
    }
}

// The list shows each description as given; the patterns behind it stay hidden.
void SetFilters(QFileDialog& dialog, const std::string& filter) {
    const platform::QtNameFilterList filters(filter, platform::FilterLabel::NameAsGiven);
    // Without a usable filter the dialog keeps the name filter Qt gives it by default.
    if (filters.NameFilters().isEmpty()) return;
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters.NameFilters());
    dialog.selectNameFilter(filters.NameFilters().front());
}

}  // namespace

DialogAnswer RunFileDialog(const DialogRequest& request) {
    // Declared before the dialog so the owner outlives it.
    std::unique_ptr<QWindow> ownerWindow;
    QFileDialog dialog;

    if (!request.title.empty()) dialog.setWindowTitle(FromUtf8(request.title));
    SetKind(dialog, request.kind);
    if (request.kind != DialogKind::ChooseFolder) {
        SetFilters(dialog, request.filter);
        // Qt appends this suffix to a file name that has none; the folder chooser skips it along
        // with the filters.
        dialog.setDefaultSuffix(FromUtf8(request.defaultExtension));
    }
    const QString initialFolder = FromUtf8(request.initialFolder);
    // SplitPath may give a folder part that is no folder, such as "/a.jpg" for a file in the root;
    // the dialog then stays in its default directory.
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir())
        dialog.setDirectory(initialFolder);
    // Only a save dialog proposes the name; for the other kinds the file part of the path has no
    // effect here.
    if (request.kind == DialogKind::SaveFile && !request.proposedFileName.empty())
        dialog.selectFile(FromUtf8(request.proposedFileName));
    ownerWindow = platform::AttachNativeOwner(dialog, static_cast<WId>(request.owner));

    DialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted) return answer;
    answer.accepted = true;
    // The folder is read after exec because the user may have browsed away from the initial one,
    // and JoinSelection shortens the paths relative to it.
    answer.folder = dialog.directory().absolutePath().toStdString();
    for (const QString& path : dialog.selectedFiles())
        answer.selectedPaths.push_back(path.toStdString());
    return answer;
}

}  // namespace brozel
