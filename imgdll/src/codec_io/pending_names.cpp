#include "codec_io/pending_names.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace imgdll {
namespace {

constexpr int kFree = -1;
constexpr int kClaimed = -2;
constexpr size_t kNameBytes = 32;

// Written by one thread at a time per slot; read by the signal handler, which only trusts a slot
// whose folder is published (>= 0) after its name was copied.
struct Slot {
    std::atomic<int> folder{kFree};
    std::array<char, kNameBytes> name{};
};
std::array<Slot, 64> g_slots;

#if !defined(_WIN32)
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, kSignals.size()> g_previous{};

void RemovePendingNames(int signalNumber, siginfo_t* info, void* context) {
    for (Slot& slot : g_slots) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) unlinkat(folder, slot.name.data(), 0);
    }
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] != signalNumber) continue;
        const struct sigaction& previous = g_previous[i];
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(signalNumber, info, context);
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signalNumber);
            return;
        }
    }
    // The default action: end the process as the signal would have.
    std::signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallHandlers() {
    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
        // An ignored signal ends nothing, so there is nothing to clean up.
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
        g_previous[i] = current;
        struct sigaction ours {};
        ours.sa_sigaction = RemovePendingNames;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        sigaction(kSignals[i], &ours, nullptr);
    }
}
#endif

}  // namespace

bool PendingName::Register(int folder, const char* name) {
    Forget();
    if (std::strlen(name) >= kNameBytes) return false;
#if !defined(_WIN32)
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
#endif
    for (size_t i = 0; i < g_slots.size(); ++i) {
        int expected = kFree;
        if (!g_slots[i].folder.compare_exchange_strong(expected, kClaimed)) continue;
        std::memcpy(g_slots[i].name.data(), name, std::strlen(name) + 1);
        g_slots[i].folder.store(folder, std::memory_order_release);
        m_slot = static_cast<int>(i);
        return true;
    }
    return false;
}

void PendingName::Forget() {
    if (m_slot < 0) return;
    g_slots[static_cast<size_t>(m_slot)].folder.store(kFree, std::memory_order_release);
    m_slot = -1;
}

}  // namespace imgdll
