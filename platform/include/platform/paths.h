// Paths on this platform: '/' separates folders (and '\' as well on Windows); a folder is kept
// with its trailing separator.
#pragma once

#include <string>

namespace platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char kPathSeparator = '/';
inline bool IsPathSeparator(char c) { return c == '/'; }
#endif

// The path up to and including its last separator; empty when it has none.
std::string FolderOf(const std::string& path);

// The folder with a trailing separator added when it has none (empty stays empty).
std::string WithTrailingSeparator(const std::string& folder);

}  // namespace platform
