#include "platform/interrupt_watch.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

sigset_t InterruptOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

// Waits up to `period` for a SIGINT; true when one was taken.
bool WaitForInterrupt(std::chrono::milliseconds period) {
    const sigset_t set = InterruptOnly();
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(period.count() / 1000);
    timeout.tv_nsec = static_cast<long>((period.count() % 1000) * 1000000);
    return sigtimedwait(&set, nullptr, &timeout) == SIGINT;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, std::function<void()> onTick,
                               std::chrono::milliseconds period)
    : m_onInterrupt(std::move(onInterrupt)), m_onTick(std::move(onTick)), m_period(period) {
    const sigset_t set = InterruptOnly();
    sigset_t previous;
    sigemptyset(&previous);
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    m_wasBlocked = sigismember(&previous, SIGINT) == 1;
    // The watching thread inherits the blocked signal, so only sigtimedwait ever takes it.
    m_thread = std::jthread([this](const std::stop_token& stop) { Watch(stop); });
}

InterruptWatch::~InterruptWatch() {
    m_thread.request_stop();
    if (m_thread.joinable()) m_thread.join();
    // A SIGINT that came after the last wait is taken here rather than ending the process.
    if (WaitForInterrupt(std::chrono::milliseconds(0))) TakeInterrupt();
    if (!m_wasBlocked) {
        const sigset_t set = InterruptOnly();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void InterruptWatch::TakeInterrupt() {
    if (m_interrupted.exchange(true)) return;
    if (m_onInterrupt) m_onInterrupt();
}

void InterruptWatch::Watch(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        if (WaitForInterrupt(m_period)) {
            if (m_interrupted) {
                // The second one: let it do what SIGINT does, in this thread.
                const sigset_t set = InterruptOnly();
                pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
                raise(SIGINT);
                pthread_sigmask(SIG_BLOCK, &set, nullptr);
            }
            TakeInterrupt();
        }
        if (m_onTick && !stop.stop_requested()) m_onTick();
    }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
