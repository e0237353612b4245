#include "png/png_banded_idat.h"

#include "imaging_library.h"
#include "png/png_chunk_writer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace imgdll::png {
namespace {

// A band of about 1/32 of the picture, within these bounds: small enough to share the work
// evenly and hold little, large enough that the rows above, filtered again for the dictionary,
// cost little.
constexpr size_t kSmallestBandBytes = size_t{1} << 18;
constexpr size_t kLargestBandBytes = size_t{1} << 20;
// Each band's deflated data ends its last block and the next band starts with new code tables,
// some 50-100 bytes. Bands of drawings, which deflate to little, are made longer, up to
// kLongestBandBytes, so that they come out at least kSmallestDeflatedBand long, which keeps
// those bytes under 0.2 % of the file.
constexpr double kSmallestDeflatedBand = 1 << 16;
constexpr size_t kLongestBandBytes = size_t{1} << 23;
constexpr unsigned kMaxThreads = 16;
// Bands deflated or waiting to be written, per thread.
constexpr unsigned kBandsPerThread = 2;

// A band's place in the ring of bands in flight.
struct Slot {
    DeflatedBand band;
    int code = IMG_ERR_NONE;
    bool ready = false;
};

class BandPipeline {
public:
    BandPipeline(const RowsToFilter& rows, const DeflateSetting& setting, unsigned bandRows,
                 unsigned threads)
        : m_rows(rows),
          m_setting(setting),
          m_bandRows(bandRows),
          m_bands((rows.height + m_bandRows - 1) / m_bandRows),
          m_threads(std::clamp(threads, 1u, std::min(m_bands, kMaxThreads))),
          m_slots(size_t{m_threads} * kBandsPerThread) {}

    int Run(std::FILE* stream, const RowProgress& progress) {
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < m_threads; ++i) {
            try {
                workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads: the calling thread takes more bands
            }
        }
        const int code = WriteBands(stream, progress);
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_workReady.notify_all();
        for (auto& worker : workers) worker.join();
        return code;
    }

private:
    unsigned First(unsigned band) const { return band * m_bandRows; }
    unsigned End(unsigned band) const { return std::min(m_rows.height, First(band) + m_bandRows); }
    Slot& SlotOf(unsigned band) { return m_slots[band % m_slots.size()]; }

    // Whether another band may start: one is left, and its slot is free.
    bool CanTake() const { return m_next < m_bands && m_next < m_written + m_slots.size(); }

    void Make(BandDeflater& deflater, unsigned band) {
        Slot& slot = SlotOf(band);
        const int code =
            deflater.Deflate(m_rows, First(band), End(band), band + 1 == m_bands, slot.band);
        {
            const std::lock_guard lock(m_mutex);
            slot.code = code;
            slot.ready = true;
        }
        m_bandReady.notify_one();
    }

    void Work() {
        BandDeflater deflater(m_setting);
        for (;;) {
            unsigned band = 0;
            {
                std::unique_lock lock(m_mutex);
                m_workReady.wait(lock, [this] { return m_stop || CanTake(); });
                if (m_stop) return;
                band = m_next++;
            }
            Make(deflater, band);
        }
    }

    // The calling thread: waits for each band in turn, making bands itself while it waits,
    // and writes it.
    int WriteBands(std::FILE* stream, const RowProgress& progress) {
        std::optional<BandDeflater> own;
        uint8_t header[2];
        ZlibHeader(m_setting, header);
        uLong adler = adler32(0, nullptr, 0);
        for (unsigned band = 0; band < m_bands; ++band) {
            Slot& slot = SlotOf(band);
            {
                std::unique_lock lock(m_mutex);
                while (!slot.ready) {
                    if (CanTake()) {
                        const unsigned other = m_next++;
                        lock.unlock();
                        if (!own) own.emplace(m_setting);
                        Make(*own, other);
                        lock.lock();
                    } else {
                        m_bandReady.wait(lock);
                    }
                }
            }
            if (slot.code != IMG_ERR_NONE) return slot.code;
            // The bands are far shorter than the 2 GB zlib's offsets can take.
            adler = adler32_combine(adler, slot.band.adler,
                                    static_cast<z_off_t>(slot.band.filteredBytes));
            const bool first = band == 0, last = band + 1 == m_bands;
            uint8_t trailer[4];
            PutBigEndian(static_cast<uint32_t>(adler), trailer);
            const int code =
                WriteChunk(stream, "IDAT",
                           {std::span<const uint8_t>(header, first ? 2 : 0), slot.band.Bytes(),
                            std::span<const uint8_t>(trailer, last ? 4 : 0)});
            if (code != IMG_ERR_NONE) return code;
            if (!progress.Report(End(band))) return IMG_ERR_CANCELLED;
            {
                const std::lock_guard lock(m_mutex);
                slot.ready = false;
                ++m_written;
            }
            m_workReady.notify_all();
        }
        return IMG_ERR_NONE;
    }

    const RowsToFilter& m_rows;
    const DeflateSetting m_setting;
    const unsigned m_bandRows;
    const unsigned m_bands;
    const unsigned m_threads;

    std::mutex m_mutex;
    std::condition_variable m_workReady;  // a slot came free, or the run stops
    std::condition_variable m_bandReady;  // a band is made
    std::vector<Slot> m_slots;
    unsigned m_next = 0;     // the next band to start
    unsigned m_written = 0;  // bands written
    bool m_stop = false;
};

}  // namespace

unsigned BandRows(const RowsToFilter& rows, double expectedRatio) {
    const size_t filteredStride = rows.FilteredStride();
    size_t bandBytes =
        std::clamp(filteredStride * rows.height / 32, kSmallestBandBytes, kLargestBandBytes);
    if (expectedRatio > 0) {
        const double forDeflated = kSmallestDeflatedBand / expectedRatio;
        if (forDeflated > double(bandBytes))
            bandBytes = std::min(kLongestBandBytes, static_cast<size_t>(forDeflated));
    }
    return static_cast<unsigned>(
        std::clamp<size_t>(bandBytes / filteredStride, 1, std::max(1u, rows.height)));
}

int WriteImageDataInBands(std::FILE* stream, const RowsToFilter& rows, const DeflatePlan& plan,
                          const RowProgress& progress, const BandedWriteOptions& options) {
    if (rows.height == 0) return IMG_ERR_PNG_INTERNAL;
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const unsigned bandRows = options.bandRows != 0 ? std::min(options.bandRows, rows.height)
                                                    : BandRows(rows, plan.expectedRatio);
    try {
        BandPipeline pipeline(rows, plan.setting, bandRows, threads);
        return pipeline.Run(stream, progress);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

}  // namespace imgdll::png
