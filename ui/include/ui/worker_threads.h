// Long work on threads of their own while the window's thread goes on painting and taking input.
#pragma once

#include "core/session/progress.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

namespace ui {

// What a piece of work hands back: it runs on the receiver's thread once the work is over.
using Delivery = std::function<void()>;
// A piece of work; it should end soon after `stop` is requested.
using Work = std::function<Delivery(std::stop_token stop)>;

// Runs each piece of work on a thread of its own and posts what it hands back to the receiver's
// thread (dropped when the receiver has gone by then). The destructor asks every piece to stop
// and waits for all of them; the receiver must outlive it (a member of the receiver does).
class WorkerThreads {
public:
    explicit WorkerThreads(QObject* receiver) : m_receiver(receiver) {}
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void Start(Work work);
    // Asks every running piece to stop; each still hands back what it has.
    void Stop();
    // Returns once no piece runs.
    void Wait();

private:
    struct Running {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> over;
    };
    void JoinFinished();

    QObject* m_receiver;
    std::list<Running> m_running;
};

// The progress sink of a piece of work: passes each new percentage to `show` (on the worker's
// thread) and stops the library's operation once the work is asked to stop. Installed for the
// worker's thread while it lives.
class WorkerProgress final : public core::ProgressSink {
public:
    WorkerProgress(std::stop_token stop, std::function<void(int percent)> show);
    ~WorkerProgress() override;
    WorkerProgress(const WorkerProgress&) = delete;
    WorkerProgress& operator=(const WorkerProgress&) = delete;

    void ShowProgress(int percent) override;
    bool StopRequested() const override { return m_stop.stop_requested(); }

private:
    std::stop_token m_stop;
    std::function<void(int)> m_show;
    int m_last = -1;
};

}  // namespace ui
