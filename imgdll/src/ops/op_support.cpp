/*
 * Checks picture arguments and shares row work among threads. RunRowBands chooses a band size and
 * connects the progress ticker, then RunFixedRowBands lets the calling thread and its workers draw
 * bands from one atomic counter until none is left or the stop flag is set. Workers are joined
 * before the return, so the locals they capture by reference outlive them.
 */
#include "ops/op_support.h"

#include "codec_io/with_progress.h"
#include "library_state.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace imgdll::ops {

std::optional<size_t> CheckPicture(const void* pixels, unsigned width, unsigned height) {
    if (pixels == nullptr || width == 0 || height == 0) {
        Fail(IMG_ERR_BAD_PARAM);
        return std::nullopt;
    }
    const auto bytes = PixelBytes(width, height);
    if (!bytes) Fail(IMG_ERR_NO_MEMORY);
    return bytes;
}

namespace {

// Below this much work a second thread costs more than it saves.
constexpr size_t kMinParallelWork = size_t{1} << 18;
constexpr unsigned kMaxThreads = 16;

unsigned WorkerCount(unsigned bands, size_t totalWork) {
    if (totalWork < kMinParallelWork || bands < 2) return 1;
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({cores, bands, kMaxThreads});
}

// Rows per band for RunRowBands: small enough for regular progress and even sharing, large
// enough to amortise.
unsigned BandRowsFor(unsigned rows, size_t workPerRow) {
    // For 1000 rows of 3000 bytes the work limit allows 262144 / 3000 = 87 rows and the progress
    // limit 1000 / 64 + 1 = 16, so bands get 16 rows.
    const size_t rowsForWork =
        std::max<size_t>(1, (size_t{1} << 18) / std::max<size_t>(1, workPerRow));
    return static_cast<unsigned>(
        std::clamp<size_t>(std::min<size_t>(rowsForWork, rows / 64 + 1), 1, rows));
}

}  // namespace

int RunFixedRowBands(unsigned rows, unsigned bandRows, size_t workPerRow, const RowBandBody& body,
                     const std::function<bool(unsigned rowsDone)>& progress) {
    if (rows == 0) return IMG_ERR_NONE;
    // A bandRows of 0 becomes 1, and one above rows gives a single band. The early return for zero
    // rows keeps the clamp's bounds in order.
    bandRows = std::clamp(bandRows, 1u, rows);
    const unsigned bands = rows / bandRows + (rows % bandRows != 0 ? 1 : 0);

    std::atomic<unsigned> nextBand{0};
    std::atomic<unsigned> rowsDone{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfMemory{false};

    // Takes bands until none is left or the run stops; true when it did a band.
    auto runOneBand = [&]() {
        if (stop.load(std::memory_order_relaxed)) return false;
        // The atomic increment gives each band to exactly one thread. Relaxed order is enough
        // because the counter publishes no pixels; the joins below make the workers' writes
        // visible to the caller.
        const unsigned band = nextBand.fetch_add(1, std::memory_order_relaxed);
        if (band >= bands) return false;
        const unsigned first = band * bandRows;
        const unsigned end = std::min(rows, first + bandRows);
        if (!body(first, end)) {
            // Other threads finish the band they are on but take no new one.
            outOfMemory = true;
            stop = true;
            return false;
        }
        rowsDone.fetch_add(end - first, std::memory_order_relaxed);
        return true;
    };

    const unsigned workers = WorkerCount(bands, workPerRow * rows);
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread is itself a worker.
    for (unsigned i = 1; i < workers; ++i) {
        try {
            threads.emplace_back([&]() {
                while (runOneBand()) {}
            });
        } catch (const std::system_error&) {
            break;  // Fewer threads: the calling thread does the rest.
        }
    }
    bool cancelled = false;
    while (runOneBand()) {
        // The count includes rows finished by other threads. The last value reported here can be
        // below rows while workers are still busy.
        if (!progress(rowsDone.load(std::memory_order_relaxed))) {
            cancelled = true;
            stop = true;
        }
    }
    for (auto& thread : threads) thread.join();

    // Running out of memory takes precedence over a cancel when both happened.
    if (outOfMemory) return IMG_ERR_NO_MEMORY;
    return cancelled ? IMG_ERR_CANCELLED : IMG_ERR_NONE;
}

int RunRowBands(unsigned rows, size_t workPerRow, const RowBandBody& body) {
    return WithProgress(rows, [&](ProgressTicker& ticker) {
        return RunFixedRowBands(rows, BandRowsFor(rows, workPerRow), workPerRow, body,
                                [&](unsigned done) { return ticker.Tick(done); });
    });
}

}  // namespace imgdll::ops
