/*
 * Cuts or completes folder paths so that they end in a separator; empty input stays empty.
 */
#include "platform/paths.h"

namespace platform {

std::string FolderOf(const std::string& path) {
    // i is one past the tested character, so the unsigned counter stops at 0 without wrapping.
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return path.substr(0, i);
    return {};
}

std::string WithTrailingSeparator(const std::string& folder) {
    if (folder.empty() || IsPathSeparator(folder.back())) return folder;
    return folder + kPathSeparator;
}

}  // namespace platform
