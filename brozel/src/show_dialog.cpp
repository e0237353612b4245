/*
 * Runs one file dialog from checked arguments and turns the answer into a string. Argument lengths
 * come first, then the dialog kind, and only then must the application exist; the path is split to
 * seed the dialog, and FinishDialog builds the text from the chosen paths. Cancelling and failing
 * both return nullopt, so the caller cannot tell them apart.
 */
#include "brozel/show_dialog.h"

#include "brozel/dialog_kind.h"
#include "brozel/dialog_result.h"
#include "brozel/path_split.h"
#include "platform/message_box.h"
#include "src/qt_application.h"
#include "src/qt_file_dialog.h"

namespace brozel {

void ShowFailureMessage(std::uint32_t owner, std::string_view text) {
    platform::MessageBoxRequest request{std::string(kMessageCaption), std::string(text),
                                        platform::MessageButtons::Ok, platform::MessageIcon::None,
                                        owner};
    // A message box is a widget too: without an application on this thread it is printed.
    if (ApplicationUsableOnThisThread())
        platform::ShowMessageBox(request);
    else
        platform::PrintMessageBox(request);
}

void ReportDialogError(std::uint32_t owner, DialogError error) {
    // An error without a text is dropped silently.
    if (const std::optional<std::string_view> text = DialogErrorText(error))
        ShowFailureMessage(owner, *text);
}

// The release object is declared first, so it is destroyed last on every return path, after any
// message box has closed.
std::optional<std::string> ShowDialog(const DialogArguments& arguments) {
    // Dialogs and message boxes alike leave Qt's caches filled on this thread.
    const IdleResourcesRelease release;
    switch (CheckArgumentLengths(arguments)) {
        case ArgumentCheck::Fits: break;
        case ArgumentCheck::PathTooLong:
            // The result can be ignored: the application is wanted only for the message box, and
            // ShowFailureMessage prints the text without one.
            EnsureApplication();
            ReportDialogError(arguments.owner, DialogError::FNERR_INVALIDFILENAME);
            return std::nullopt;
        case ArgumentCheck::FilterTooLong:
        case ArgumentCheck::TitleTooLong:
        // Unlike an overlong path, these end without a message.
        case ArgumentCheck::DefaultExtensionTooLong: return std::nullopt;
    }

    const std::optional<DialogKind> kind = DialogKindFromArgument(arguments.kind);
    if (!kind) return FileNameOfKindWithoutDialog(arguments.kind);

    if (!EnsureApplication()) {
        ReportDialogError(arguments.owner, DialogError::CDERR_INITIALIZATION);
        return std::nullopt;
    }

    PathParts parts = SplitPath(arguments.path);
    DialogRequest request;
    request.kind = *kind;
    request.owner = arguments.owner;
    request.initialFolder = std::move(parts.folder);
    // For the other kinds the path supplies only the folder.
    if (*kind == DialogKind::SaveFile) request.proposedFileName = std::move(parts.file);
    request.title = arguments.title;
    request.defaultExtension = arguments.defaultExtension;
    request.filter = arguments.filter;

    const DialogAnswer answer = RunFileDialog(request);
    if (!answer.accepted) return std::nullopt;
    DialogResult result = FinishDialog(*kind, answer.folder, answer.selectedPaths);
    if (!result.text) ReportDialogError(arguments.owner, result.error);
    // A member of a local is not moved implicitly on return, so the move avoids a copy.
    return std::move(result.text);
}

}  // namespace brozel
