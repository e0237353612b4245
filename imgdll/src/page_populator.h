// Faults in the pages of a large, freshly allocated block on a second thread while the caller
// fills it. The kernel's first touch of a page (zeroing it) otherwise runs on the decoding
// thread; for a 24 MP picture that is 72 MB of zeroing, about a tenth of a JPEG decode.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace imgdll {

class PagePopulator {
public:
    PagePopulator() = default;
    ~PagePopulator() { Stop(); }
    PagePopulator(const PagePopulator&) = delete;
    PagePopulator& operator=(const PagePopulator&) = delete;

    // Starts populating [block, block + size) front to back. Does nothing for small blocks, where
    // the thread would cost more than it saves, or where the system cannot populate a range
    // without writing to it. The block must stay allocated until Stop returns.
    void Start(uint8_t* block, size_t size);

    // Ends population early (a failed read frees its block at once) and waits for the thread.
    void Stop();

private:
    void Populate(uint8_t* block, size_t size);

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace imgdll
