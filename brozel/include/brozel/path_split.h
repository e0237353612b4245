// Splits showDialog's path argument into the dialog's initial folder and proposed file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brozel {

#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
inline constexpr std::size_t kRootLength = 3;  // "C:\"
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr std::size_t kRootLength = 1;  // "/"
#endif

struct PathParts {
    std::string folder;
    std::string file;
};

// The file part is everything after the last separator (the whole path when there is none). The
// folder part is the path cut before that separator, except when the separator belongs to the
// root: then, and when there is no separator, the folder part is the whole path unchanged. So
// "/" stays "/", "/photos/" gives "/photos" and no file, and "/a.jpg" gives "/a.jpg" as folder
// (not a folder, so the dialog starts in its default folder).
PathParts SplitPath(std::string_view path);

}  // namespace brozel
