// File time stamps in whole seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Last-modification time; empty when the file's status cannot be read.
std::optional<int64_t> FileModificationTime(const std::string& path);

// Creation (birth) time where the file system records one, else the last-modification time;
// empty when the file's status cannot be read.
std::optional<int64_t> FileCreationTime(const std::string& path);

// Birth time of the open file `fd` where the file system records one, else its status-change
// time; empty when the file's status cannot be read.
std::optional<int64_t> OpenFileBirthOrChangeTime(int fd);

}  // namespace platform
