// Owned C streams for the codec libraries, which all read and write through FILE*.
#pragma once

#include "internal_export.h"

#include <cstdio>
#include <memory>

namespace imgdll {

struct StdioCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioCloser>;

// Opens a regular file for binary reading; null when it cannot be opened or is not a regular
// file (a folder opens on POSIX but cannot be read).
IMGDLL_INTERNAL StdioFile OpenForReading(const char* path);

}  // namespace imgdll
