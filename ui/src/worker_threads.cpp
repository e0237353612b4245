#include "ui/worker_threads.h"

#include <QMetaObject>

#include <utility>

namespace ui {

WorkerThreads::~WorkerThreads() {
    Stop();
    Wait();
}

void WorkerThreads::Start(Work work) {
    JoinFinished();
    auto over = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread(
        [work = std::move(work), over, receiver = m_receiver](std::stop_token stop) {
            // The receiver is alive: its destructor waits for this thread. A call posted to it is
            // dropped when it goes before the call runs.
            if (Delivery delivery = work(std::move(stop)))
                QMetaObject::invokeMethod(receiver, std::move(delivery), Qt::QueuedConnection);
            over->store(true);
        });
    m_running.push_back({std::move(thread), std::move(over)});
}

void WorkerThreads::Stop() {
    for (Running& running : m_running) running.thread.request_stop();
}

void WorkerThreads::Wait() {
    for (Running& running : m_running) running.thread.join();
    m_running.clear();
}

void WorkerThreads::JoinFinished() {
    std::erase_if(m_running, [](const Running& running) { return running.over->load(); });
}

WorkerProgress::WorkerProgress(std::stop_token stop, std::function<void(int percent)> show)
    : m_stop(std::move(stop)), m_show(std::move(show)) {
    core::InstallProgressCallback(this);
}

WorkerProgress::~WorkerProgress() { core::InstallProgressCallback(nullptr); }

void WorkerProgress::ShowProgress(int percent) {
    // The library reports a row at a time; the window needs each percentage once.
    if (percent == m_last || !m_show) return;
    m_last = percent;
    m_show(percent);
}

}  // namespace ui
