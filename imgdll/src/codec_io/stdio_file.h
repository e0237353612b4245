// Owned C streams for the codec libraries, which all read and write through FILE*.
#pragma once

#include "internal_export.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

namespace imgdll {

struct StdioCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioCloser>;

// Opens a regular file for binary reading; null when it cannot be opened or is not a regular
// file (a folder opens on POSIX but cannot be read).
IMGDLL_INTERNAL StdioFile OpenForReading(const char* path);

// The bytes from the stream's position to its end, the position unchanged; nothing when the
// stream cannot seek. Readers compare it with what a header claims before allocating for it.
IMGDLL_INTERNAL std::optional<uint64_t> BytesLeft(std::FILE* stream);

}  // namespace imgdll
