#include "png/png_plain_rows.h"

#include "imaging_library.h"
#include "png/png_idat_inflater.h"
#include "png/png_row_filters.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace imgdll::png {
namespace {

// Below a megapixel the whole decoding is short enough that a thread costs more than it saves.
constexpr uint64_t kPixelsWorthAThread = uint64_t{1} << 20;
constexpr size_t kBandBytes = size_t{256} << 10;
constexpr unsigned kBands = 3;
// Rows longer than this stay on one thread, which holds two rows instead of the ring's bands.
constexpr size_t kLongestBandedRow = size_t{16} << 20;

// Undoes the filters and delivers the rows, in order, on the calling thread.
class RowSink {
public:
    RowSink(const PngHeader& header, RowReducer& rows, const RowProgress& progress)
        : m_header(header),
          m_rows(rows),
          m_progress(progress),
          m_samples{header.colourType, header.width, header.palette},
          m_sampleBytes(size_t{header.width} * header.fileChannels) {}

    int Begin() {
        m_zeros.reset(new (std::nothrow) uint8_t[m_sampleBytes]());
        if (m_header.colourType != kRgb) {
            m_rgb.reset(new (std::nothrow) uint8_t[size_t{m_header.width} * 3]);
            if (!m_rgb) return IMG_ERR_NO_MEMORY;
        }
        return m_zeros ? IMG_ERR_NONE : IMG_ERR_NO_MEMORY;
    }

    // Row y as inflated (filter byte first), unfiltered in place against `prior` (the samples
    // of row y - 1, or null for the first row).
    int Unfilter(uint8_t* row, const uint8_t* prior) const {
        const bool known = UnfilterRow(row[0], row + 1, prior != nullptr ? prior : m_zeros.get(),
                                       m_sampleBytes, m_header.fileChannels);
        return known ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
    }

    // The unfiltered samples of row y into the picture, and the row reported.
    int Deliver(unsigned y, const uint8_t* samples) {
        if (m_header.colourType == kRgb) {
            m_rows.Add(y, samples);
        } else {
            SamplesToRgb(m_samples, samples, m_rgb.get());
            m_rows.Add(y, m_rgb.get());
        }
        return m_progress.Report(y + 1) ? IMG_ERR_NONE : IMG_ERR_CANCELLED;
    }

    size_t sampleBytes() const { return m_sampleBytes; }

private:
    const PngHeader& m_header;
    RowReducer& m_rows;
    const RowProgress& m_progress;
    RowSamples m_samples;
    size_t m_sampleBytes;
    std::unique_ptr<uint8_t[]> m_zeros;  // the row above the first
    std::unique_ptr<uint8_t[]> m_rgb;    // one converted row, for types other than RGB
};

IdatLayout LayoutOf(const PngHeader& header, size_t sampleBytes) {
    return {header.firstIdatLength, header.idatLengthLimit, sampleBytes + 1};
}

int DecodeOnOneThread(std::FILE* source, const PngHeader& header, RowSink& sink) {
    IdatInflater inflater(source, LayoutOf(header, sink.sampleBytes()));
    if (const int code = inflater.Begin(); code != IMG_ERR_NONE) return code;
    const size_t rowBytes = sink.sampleBytes() + 1;
    std::unique_ptr<uint8_t[]> current(new (std::nothrow) uint8_t[rowBytes]);
    std::unique_ptr<uint8_t[]> prior(new (std::nothrow) uint8_t[rowBytes]);
    if (!current || !prior) return IMG_ERR_NO_MEMORY;
    for (unsigned y = 0; y < header.height; ++y) {
        if (const int code = inflater.ReadRow(current.get()); code != IMG_ERR_NONE) return code;
        if (const int code = sink.Unfilter(current.get(), y > 0 ? prior.get() + 1 : nullptr);
            code != IMG_ERR_NONE) {
            return code;
        }
        // The end of the data is checked before the last row is handed out.
        if (y + 1 == header.height) {
            if (const int code = inflater.Finish(); code != IMG_ERR_NONE) return code;
        }
        if (const int code = sink.Deliver(y, current.get() + 1); code != IMG_ERR_NONE) return code;
        current.swap(prior);
    }
    return IMG_ERR_NONE;
}

// A band of inflated rows. `code` is the inflater's failure after `count` whole rows; when the
// band holds the last row it may also be the failure found at the end of the data.
struct Band {
    std::unique_ptr<uint8_t[]> rows;
    unsigned first = 0;
    unsigned count = 0;
    int code = IMG_ERR_NONE;
    // The zlib stream ended after row checkedRow, and stores this checksum of the rows so far.
    unsigned checkedRow = UINT_MAX;
    uint32_t storedChecksum = 0;
};

// The inflating thread fills the bands of a ring in turn; the calling thread empties them.
class BandRing {
public:
    BandRing(std::FILE* source, const PngHeader& header, size_t rowBytes, unsigned bandRows)
        : m_inflater(source, LayoutOf(header, rowBytes - 1)),
          m_height(header.height),
          m_rowBytes(rowBytes),
          m_bandRows(bandRows) {}

    ~BandRing() { Stop(); }
    BandRing(const BandRing&) = delete;
    BandRing& operator=(const BandRing&) = delete;

    int Begin() {
        // The checksum of the rows is left to the calling thread, which has time to spare.
        if (const int code = m_inflater.Begin(/*deferChecksum=*/true); code != IMG_ERR_NONE) {
            return code;
        }
        for (Band& band : m_bands) {
            band.rows.reset(new (std::nothrow) uint8_t[m_rowBytes * m_bandRows]);
            if (!band.rows) return IMG_ERR_NO_MEMORY;
        }
        try {
            m_thread = std::thread([this] { Inflate(); });
        } catch (const std::system_error&) {
            // No thread to be had: the caller decodes on its own thread instead.
        }
        return IMG_ERR_NONE;
    }

    bool started() const { return m_thread.joinable(); }

    // The next band in order, once filled.
    Band& Filled() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_filled > m_emptied; });
        return m_bands[m_emptied % kBands];
    }

    // The oldest filled band is free again.
    void Emptied() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_emptied;
        }
        m_changed.notify_all();
    }

    void Stop() {
        if (!m_thread.joinable()) return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    uint8_t* Row(Band& band, unsigned index) const {
        return band.rows.get() + size_t{index} * m_rowBytes;
    }

private:
    void Inflate() {
        unsigned y = 0;
        while (y < m_height) {
            Band* band = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopping || m_filled - m_emptied < kBands; });
                if (m_stopping) return;
                band = &m_bands[m_filled % kBands];
            }
            band->first = y;
            band->count = 0;
            band->code = IMG_ERR_NONE;
            const unsigned rows = std::min(m_bandRows, m_height - y);
            band->code = m_inflater.ReadRows(Row(*band, 0), rows, band->count);
            band->checkedRow = UINT_MAX;
            uint64_t rowsBeforeEnd = 0;
            if (m_inflater.DeferredChecksum(rowsBeforeEnd, band->storedChecksum) &&
                rowsBeforeEnd > y && rowsBeforeEnd <= y + band->count) {
                band->checkedRow = static_cast<unsigned>(rowsBeforeEnd - 1);
            }
            y += band->count;
            if (band->code == IMG_ERR_NONE && y == m_height) band->code = m_inflater.Finish();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_filled;
            }
            m_changed.notify_all();
            if (band->code != IMG_ERR_NONE) return;
        }
    }

    IdatInflater m_inflater;  // used by the inflating thread only, once it runs
    unsigned m_height;
    size_t m_rowBytes;
    unsigned m_bandRows;
    Band m_bands[kBands];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_filled = 0;   // bands filled so far
    unsigned m_emptied = 0;  // bands emptied so far
    bool m_stopping = false;
    std::thread m_thread;
};

int DecodeOnTwoThreads(std::FILE* source, const PngHeader& header, RowSink& sink,
                       unsigned bandRows) {
    const size_t rowBytes = sink.sampleBytes() + 1;
    if (bandRows == 0) bandRows = static_cast<unsigned>(std::max<size_t>(1, kBandBytes / rowBytes));
    std::unique_ptr<uint8_t[]> prior(new (std::nothrow) uint8_t[sink.sampleBytes()]);
    if (!prior) return IMG_ERR_NO_MEMORY;
    BandRing ring(source, header, rowBytes, bandRows);
    if (const int code = ring.Begin(); code != IMG_ERR_NONE) return code;
    if (!ring.started()) return DecodeOnOneThread(source, header, sink);
    uLong checksum = adler32(0, nullptr, 0);
    unsigned y = 0;
    while (y < header.height) {
        Band& band = ring.Filled();
        const uint8_t* above = y > 0 ? prior.get() : nullptr;
        for (unsigned i = 0; i < band.count; ++i, ++y) {
            uint8_t* row = ring.Row(band, i);
            checksum = adler32(checksum, row, static_cast<uInt>(rowBytes));
            if (y == band.checkedRow && checksum != band.storedChecksum) return IMG_ERR_FILE_READ;
            if (const int code = sink.Unfilter(row, above); code != IMG_ERR_NONE) return code;
            if (y + 1 == header.height && band.code != IMG_ERR_NONE) return band.code;
            if (const int code = sink.Deliver(y, row + 1); code != IMG_ERR_NONE) return code;
            above = row + 1;
        }
        if (band.code != IMG_ERR_NONE) return band.code;
        // The band goes back to the inflater: the row above the next band is kept aside.
        if (band.count > 0) std::memcpy(prior.get(), above, sink.sampleBytes());
        ring.Emptied();
    }
    return IMG_ERR_NONE;
}

}  // namespace

bool PlainRowsWorthAThread(const PngHeader& header) {
    return uint64_t{header.width} * header.height >= kPixelsWorthAThread &&
           std::thread::hardware_concurrency() >= 2;
}

int DecodePlainRows(std::FILE* source, const PngHeader& header, RowReducer& rows,
                    const RowProgress& progress, const PlainRowsOptions& options) {
    RowSink sink(header, rows, progress);
    if (const int code = sink.Begin(); code != IMG_ERR_NONE) return code;
    if (options.twoThreads && sink.sampleBytes() < kLongestBandedRow) {
        return DecodeOnTwoThreads(source, header, sink, options.bandRows);
    }
    return DecodeOnOneThread(source, header, sink);
}

}  // namespace imgdll::png
