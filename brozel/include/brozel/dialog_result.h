// Turns what the user chose in a dialog into the string showDialog returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brozel/dialog_errors.h"
#include "brozel/dialog_kind.h"

namespace brozel {

// The dummy file name of the folder chooser: its result is the chosen folder followed by a
// separator and this name, and is then cut back to the folder.
inline constexpr std::string_view kFolderChooserFileName = "tmpfile.unk";

// One path comes back as it is; several as the folder, '|', the first name, '|', the second name
// and so on, without a '|' at the end. A path outside the folder keeps its folder (relative to
// the dialog's folder). Nothing when the result does not fit the path buffer.
std::optional<std::string> JoinSelection(std::string_view folder,
                                         const std::vector<std::string>& paths);

// Cuts a returned path to its folder: a path longer than the root loses its trailing separator
// or, without one, everything from its last separator on (all of it when it has none; the root
// itself when the last separator is the root's). Paths no longer than the root are unchanged.
std::string CutToFolder(std::string_view path);

struct DialogResult {
    std::optional<std::string> text;  // the result, or nothing after a failure
    DialogError error = DialogError::None;
};

// The result of an accepted dialog of the given kind. selectedPaths are the dialog's full paths
// (for the folder chooser, the chosen folder) and folder is the folder it was showing.
// FNERR_BUFFERTOOSMALL when the result does not fit the path buffer.
DialogResult FinishDialog(DialogKind kind, std::string_view folder,
                          const std::vector<std::string>& selectedPaths);

}  // namespace brozel
