#include "jxl/jxl_memory_budget.h"

#include <cstdlib>
#include <cstring>

namespace imgdll::jxl {

namespace {
// Each block starts with its size, in a header that keeps the address malloc's alignment.
constexpr size_t kHeader = alignof(std::max_align_t);
}  // namespace

MemoryBudget::MemoryBudget(size_t limit) : limit_(limit) {
    manager_.opaque = this;
    manager_.alloc = &MemoryBudget::Allocate;
    manager_.free = &MemoryBudget::Release;
}

void* MemoryBudget::Allocate(void* opaque, size_t size) {
    auto* budget = static_cast<MemoryBudget*>(opaque);
    if (size > budget->limit_.load() || size > SIZE_MAX - kHeader) {
        budget->refused_.store(true);
        return nullptr;
    }
    const size_t now = budget->in_use_.fetch_add(size) + size;
    if (now > budget->limit_.load()) {
        budget->in_use_.fetch_sub(size);
        budget->refused_.store(true);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        budget->in_use_.fetch_sub(size);
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    size_t peak = budget->peak_.load();
    while (now > peak && !budget->peak_.compare_exchange_weak(peak, now)) {}
    return block + kHeader;
}

void MemoryBudget::Release(void* opaque, void* address) {
    if (address == nullptr) return;
    auto* block = static_cast<unsigned char*>(address) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<MemoryBudget*>(opaque)->in_use_.fetch_sub(size);
    std::free(block);
}

}  // namespace imgdll::jxl
