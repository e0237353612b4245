/*
 * Counts the decoder's live allocations against a limit, with atomics instead of a lock. Allocate
 * reserves the size before it calls malloc and gives it back on refusal or failure. Release reads
 * the size from the header in front of the block and subtracts it; the header's own bytes are not
 * counted.
 */
#include "jxl/jxl_memory_budget.h"

#include <cstdlib>
#include <cstring>

namespace imgdll::jxl {

namespace {
// Each block starts with its size, in a header that keeps the address malloc's alignment.
constexpr size_t kHeader = alignof(std::max_align_t);
}  // namespace

MemoryBudget::MemoryBudget(size_t limit) : m_limit(limit) {
    m_manager.opaque = this;
    m_manager.alloc = &MemoryBudget::Allocate;
    m_manager.free = &MemoryBudget::Release;
}

void* MemoryBudget::Allocate(void* opaque, size_t size) {
    auto* budget = static_cast<MemoryBudget*>(opaque);
    if (size > budget->m_limit.load() || size > SIZE_MAX - kHeader) {
        budget->m_refused.store(true);
        return nullptr;
    }
    // Adding before testing stops two threads from both fitting into the same room: with 60 of 100
    // in use, two requests for 30 see 90 and 120.
    const size_t now = budget->m_inUse.fetch_add(size) + size;
    if (now > budget->m_limit.load()) {
        budget->m_inUse.fetch_sub(size);
        budget->m_refused.store(true);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        budget->m_inUse.fetch_sub(size);
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    size_t peak = budget->m_peak.load();
    while (now > peak && !budget->m_peak.compare_exchange_weak(peak, now)) {}
    return block + kHeader;
}

void MemoryBudget::Release(void* opaque, void* address) {
    if (address == nullptr) return;
    auto* block = static_cast<unsigned char*>(address) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<MemoryBudget*>(opaque)->m_inUse.fetch_sub(size);
    std::free(block);
}

}  // namespace imgdll::jxl
