// Where the running program lives, as the operating system reports it.
#pragma once

#include <string>

namespace platform {

// Full path of the running executable (symbolic links resolved); empty if it cannot be read.
std::string ExecutablePath();

// ExecutablePath() cut at its last separator, without a trailing separator: "/opt/rt/bin" for
// "/opt/rt/bin/3DQuoxel", and "" for a program at the root. Empty if the path cannot be read.
std::string ExecutableDirectory();

}  // namespace platform
