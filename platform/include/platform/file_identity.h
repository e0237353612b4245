// Which file a path names, so that two names of one file (hard links, symbolic links, "a/../b")
// are told to be the same.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The device and the file's number on it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` leads to (symbolic links followed); empty when there is no
// such file or its status cannot be read.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace platform
