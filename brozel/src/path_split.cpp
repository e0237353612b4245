/*
 * Splits a path at its last separator without looking at the file system.
 */
#include "brozel/path_split.h"

namespace brozel {

PathParts SplitPath(std::string_view path) {
    const std::size_t lastSeparator = path.find_last_of(kPathSeparators);
    const std::size_t fileStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    PathParts parts;
    parts.file = std::string(path.substr(fileStart));
    // For "/photos/a.jpg" with a root length of 1, fileStart is 8 and the folder is "/photos".
    parts.folder = std::string(fileStart > kRootLength ? path.substr(0, lastSeparator) : path);
    return parts;
}

}  // namespace brozel
