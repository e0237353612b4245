#include "page_populator.h"

#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
// Linux 5.14 and later; older C libraries do not name it.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace imgdll {
namespace {

constexpr size_t kMinimumBlock = size_t{4} << 20;
// Small enough that Stop returns quickly, large enough to take whole huge pages at a time.
constexpr size_t kChunk = size_t{4} << 20;
constexpr uintptr_t kPage = 4096;

}  // namespace

void PagePopulator::Start([[maybe_unused]] uint8_t* block, [[maybe_unused]] size_t size) {
#if defined(__linux__)
    if (size < kMinimumBlock || m_thread.joinable()) return;
    m_stop.store(false, std::memory_order_relaxed);
    try {
        m_thread = std::thread(&PagePopulator::Populate, this, block, size);
    } catch (const std::system_error&) {
        // No thread to spare: the writer faults the pages in itself, as it would anyway.
    }
#endif
}

void PagePopulator::Stop() {
    if (!m_thread.joinable()) return;
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.join();
}

void PagePopulator::Populate([[maybe_unused]] uint8_t* block, [[maybe_unused]] size_t size) {
#if defined(__linux__)
    // MADV_POPULATE_WRITE faults pages in as writable without changing their contents, so it is
    // safe while the owner is writing the same range. Only whole pages inside the block are
    // given to it.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPage - 1);
    for (uintptr_t at = begin; at < end && !m_stop.load(std::memory_order_relaxed); at += kChunk) {
        const size_t length = end - at < kChunk ? end - at : kChunk;
        // Kernels before 5.14 answer EINVAL; then the writer faults pages in as before.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): page arithmetic on the block's own address
        if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) return;
    }
#endif
}

}  // namespace imgdll
