// Ctrl+C (SIGINT) as a request to stop, for long work that must end what it started instead of
// dying in the middle of it, and a steady tick for whoever shows its progress meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace platform {

// While it lives, SIGINT is blocked in the thread that made it and in every thread that thread
// starts from then on; a thread of its own takes the signal and calls `onInterrupt` (once), and
// calls `onTick` every `period`. A second SIGINT ends the process as SIGINT always does. Both
// callbacks run on the watching thread. Make it before starting the worker threads.
class InterruptWatch {
public:
    InterruptWatch(std::function<void()> onInterrupt, std::function<void()> onTick,
                   std::chrono::milliseconds period);
    // Stops the watching thread and unblocks SIGINT again; a SIGINT that arrived since the
    // watching thread's last look counts as an interrupt (and is consumed).
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // True once a SIGINT arrived.
    bool Interrupted() const { return m_interrupted.load(); }

private:
    void Watch(const std::stop_token& stop);
    void TakeInterrupt();

    std::function<void()> m_onInterrupt;
    std::function<void()> m_onTick;
    std::chrono::milliseconds m_period;
    bool m_wasBlocked = false;
    std::atomic<bool> m_interrupted{false};
    std::jthread m_thread;
};

// True when standard error is a terminal (where a progress line can be redrawn in place).
bool StandardErrorIsTerminal();

}  // namespace platform
