// Hints to the operating system about large pixel buffers.
#pragma once

#include <cstddef>

namespace platform {

// Alignment that lets a large buffer be backed by large pages (2 MiB on x86-64 Linux).
inline constexpr size_t kLargePageAlignment = size_t{2} << 20;

// Asks for large pages behind [address, address + bytes) where the system supports it (Linux
// transparent huge pages in "madvise" mode): touching a fresh multi-megabyte picture then takes
// a few page faults instead of thousands. Does nothing elsewhere or when the hint is refused.
void AdviseLargePages(void* address, size_t bytes);

}  // namespace platform
