// A JxlMemoryManager that counts what libjxl allocates through it and refuses what would take it
// past a budget, so a hostile file cannot make the decoder allocate without bound.
#pragma once

#include <jxl/memory_manager.h>

#include <atomic>
#include <cstddef>

namespace imgdll::jxl {

class MemoryBudget {
public:
    explicit MemoryBudget(size_t limit);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // The manager to hand to libjxl; it must outlive the decoder it serves.
    const JxlMemoryManager* manager() const { return &m_manager; }
    // Raises or lowers the limit for later allocations (libjxl may allocate from its threads).
    void SetLimit(size_t limit) { m_limit.store(limit); }
    // True once an allocation was refused: the decoder's failure is then a lack of memory.
    bool refused() const { return m_refused.load(); }
    size_t peak() const { return m_peak.load(); }

private:
    static void* Allocate(void* opaque, size_t size);
    static void Release(void* opaque, void* address);

    JxlMemoryManager m_manager;
    std::atomic<size_t> m_limit;
    std::atomic<size_t> m_inUse{0};
    std::atomic<size_t> m_peak{0};
    std::atomic<bool> m_refused{false};
};

}  // namespace imgdll::jxl
