/*
 * Builds the returned string from the paths of an accepted dialog and checks it against the path
 * buffer size. FinishDialog picks the route by kind: a single path passes unchanged, several go
 * through JoinSelection, and a chosen folder gets the dummy file name appended and is cut back by
 * CutToFolder. No state is kept between calls.
 */
#include "brozel/dialog_result.h"

#include "brozel/interface_limits.h"
#include "brozel/path_split.h"

namespace brozel {
namespace {

bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && kPathSeparators.find(path.back()) != std::string_view::npos;
}

// The path of `path` relative to `folder` when it lies inside it, else the whole path.
std::string_view NameInFolder(std::string_view folder, std::string_view path) {
    // The size test also guarantees that path[folder.size()] exists for the separator check below.
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder) return path;
    if (EndsWithSeparator(folder)) return path.substr(folder.size());
    // A shared prefix is not enough: with folder "/a", the path "/ab/c.jpg" has 'b' at index 2 and
    // is kept whole, while "/a/c.jpg" gives "c.jpg".
    if (kPathSeparators.find(path[folder.size()]) == std::string_view::npos) return path;
    return path.substr(folder.size() + 1);
}

DialogResult Succeeded(std::string text) {
    // One byte stays reserved for the terminating NUL, so 9359 bytes pass and 9360 do not.
    if (!FitsBuffer(text, kPathBufferSize))
        return {std::nullopt, DialogError::FNERR_BUFFERTOOSMALL};
    return {std::move(text), DialogError::None};
}

}  // namespace

std::optional<std::string> JoinSelection(std::string_view folder,
                                         const std::vector<std::string>& paths) {
    // FinishDialog returns before this call when the selection is empty, so there a nullopt from
    // here can only mean that the result is too long.
    if (paths.empty()) return std::nullopt;
    std::string joined;
    if (paths.size() == 1) {
        joined = paths.front();
    } else {
        joined = folder;
        for (const std::string& path : paths) {
            joined += '|';
            joined += NameInFolder(folder, path);
            // Stop early: the walk over the buffer never goes beyond its size.
            if (!FitsBuffer(joined, kPathBufferSize)) return std::nullopt;
        }
    }
    if (!FitsBuffer(joined, kPathBufferSize)) return std::nullopt;
    return joined;
}

std::string CutToFolder(std::string_view path) {
    if (path.size() <= kRootLength) return std::string(path);
    if (EndsWithSeparator(path)) return std::string(path.substr(0, path.size() - 1));
    const std::size_t lastSeparator = path.find_last_of(kPathSeparators);
    if (lastSeparator == std::string_view::npos) return {};
    // A separator that belongs to the root is kept: "/tmpfile.unk" gives "/" and not an empty
    // string, whereas "/photos/tmpfile.unk" gives "/photos".
    if (lastSeparator + 1 <= kRootLength) return std::string(path.substr(0, lastSeparator + 1));
    return std::string(path.substr(0, lastSeparator));
}

DialogResult FinishDialog(DialogKind kind, std::string_view folder,
                          const std::vector<std::string>& selectedPaths) {
    // An accepted dialog without paths gives no text and no error, so it carries no failure
    // message.
    if (selectedPaths.empty()) return {std::nullopt, DialogError::None};
    switch (kind) {
        case DialogKind::OpenFile:
        case DialogKind::SaveFile: return Succeeded(selectedPaths.front());
        case DialogKind::OpenFiles: {
            std::optional<std::string> joined = JoinSelection(folder, selectedPaths);
            if (!joined) return {std::nullopt, DialogError::FNERR_BUFFERTOOSMALL};
            return {std::move(joined), DialogError::None};
        }
        case DialogKind::ChooseFolder: {
            std::string returned = selectedPaths.front();
            if (!EndsWithSeparator(returned)) returned += kPathSeparators.front();
            returned += kFolderChooserFileName;
            // The length is checked after the cut, so the dummy name does not count against the
            // buffer.
            return Succeeded(CutToFolder(returned));
        }
    }
    return {std::nullopt, DialogError::None};
}

}  // namespace brozel
