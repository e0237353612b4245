/*
 * Asks Linux to back a block of at least kLargePageAlignment bytes with huge pages; a refusal is
 * ignored, since only speed depends on it.
 */
#include "platform/memory_hints.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void AdviseLargePages(void* address, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (address != nullptr && bytes >= kLargePageAlignment) madvise(address, bytes, MADV_HUGEPAGE);
#else
    (void)address;
    (void)bytes;
#endif
}

}  // namespace platform
