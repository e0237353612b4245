#include "codec_io/guarded_mapping.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace imgdll {

#if !defined(_WIN32)
namespace {

// The mappings being read. A slot is claimed with `busy`; the handler reads only `start` (set
// last, cleared first) and `length`, so it never sees a half-written slot.
struct Slot {
    std::atomic<bool> busy{false};
    std::atomic<uint8_t*> start{nullptr};
    std::atomic<size_t> length{0};
    std::atomic<bool> cut{false};
};
constexpr size_t kSlots = 64;
std::array<Slot, kSlots> g_slots;
static_assert(std::atomic<uint8_t*>::is_always_lock_free &&
              std::atomic<size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

size_t g_pageSize = 4096;
struct sigaction g_previous {};
std::mutex g_installMutex;

// Replaces the pages from the faulting one to the mapping's end with zero-filled ones. Only
// system calls and lock-free atomics: safe in a signal handler.
bool ZeroFillFrom(uintptr_t address) {
    for (Slot& slot : g_slots) {
        uint8_t* const start = slot.start.load(std::memory_order_acquire);
        if (start == nullptr) continue;
        const size_t length = slot.length.load(std::memory_order_acquire);
        const uintptr_t first = reinterpret_cast<uintptr_t>(start);
        if (address < first || address - first >= length) continue;
        // A mapping starts on a page boundary, so whole pages from the faulting one on.
        const size_t offset = (address - first) & ~(g_pageSize - 1);
        void* const zeros = mmap(start + offset, length - offset, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) return false;
        slot.cut.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void OnBusError(int signalNumber, siginfo_t* info, void* context) {
    if (info != nullptr && ZeroFillFrom(reinterpret_cast<uintptr_t>(info->si_addr))) return;
    // Not ours: whoever handled it before, else the default action once the access repeats.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signalNumber, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN &&
               g_previous.sa_handler != nullptr) {
        g_previous.sa_handler(signalNumber);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
    }
}

// Installs the handler, again if a program replaced it since (keeping theirs as the one before).
bool InstallHandler() {
    const std::lock_guard<std::mutex> lock(g_installMutex);
    struct sigaction current {};
    if (sigaction(SIGBUS, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &OnBusError) return true;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<size_t>(page);
    struct sigaction ours {};
    ours.sa_sigaction = &OnBusError;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    g_previous = current;
    return sigaction(SIGBUS, &ours, nullptr) == 0;
}

int ClaimSlot() {
    for (size_t i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_slots[i].busy.compare_exchange_strong(expected, true)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool GuardedMapping::Map(int fd, size_t length, bool shared) {
    Unmap();
    if (length == 0 || !InstallHandler()) return false;
    const int slot = ClaimSlot();
    if (slot < 0) return false;
    void* const mapped = mmap(nullptr, length, PROT_READ, shared ? MAP_SHARED : MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        g_slots[static_cast<size_t>(slot)].busy.store(false);
        return false;
    }
    Slot& entry = g_slots[static_cast<size_t>(slot)];
    entry.cut.store(false);
    entry.length.store(length, std::memory_order_release);
    entry.start.store(static_cast<uint8_t*>(mapped), std::memory_order_release);
    m_base = static_cast<uint8_t*>(mapped);
    m_length = length;
    m_slot = slot;
    return true;
}

void GuardedMapping::Unmap() {
    if (m_base == nullptr) return;
    // Unregistered before unmapping, so a later mapping at the same address is never taken
    // for this one.
    Slot& entry = g_slots[static_cast<size_t>(m_slot)];
    entry.start.store(nullptr, std::memory_order_release);
    munmap(m_base, m_length);
    entry.busy.store(false);
    m_base = nullptr;
    m_length = 0;
    m_slot = -1;
}

bool GuardedMapping::CutShort() const {
    return m_slot >= 0 && g_slots[static_cast<size_t>(m_slot)].cut.load(std::memory_order_acquire);
}

#else

bool GuardedMapping::Map(int, size_t, bool) { return false; }
void GuardedMapping::Unmap() {}
bool GuardedMapping::CutShort() const { return false; }

#endif

GuardedMapping::GuardedMapping(GuardedMapping&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr)),
      m_length(std::exchange(other.m_length, 0)),
      m_slot(std::exchange(other.m_slot, -1)) {}

GuardedMapping& GuardedMapping::operator=(GuardedMapping&& other) noexcept {
    if (this != &other) {
        Unmap();
        m_base = std::exchange(other.m_base, nullptr);
        m_length = std::exchange(other.m_length, 0);
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

}  // namespace imgdll
