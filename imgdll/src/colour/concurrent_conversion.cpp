#include "colour/concurrent_conversion.h"

#include "colour/srgb_transform.h"

#include <system_error>
#include <utility>

namespace imgdll::colour {
namespace {

// Below this a second thread costs more than it saves.
constexpr size_t kPixelsWorthAThread = size_t{1} << 16;

// The helper wakes for at least this many new rows, not for every call of the decoder.
constexpr unsigned kRowsPerWake = 32;

}  // namespace

ConcurrentConversion::ConcurrentConversion(uint8_t* rgb, unsigned width, unsigned height,
                                           SourceColours colours)
    : m_rgb(rgb), m_width(width), m_height(height), m_colours(std::move(colours)) {
    if (m_colours.IsSrgb() || size_t{width} * height < kPixelsWorthAThread ||
        std::thread::hardware_concurrency() < 2) {
        return;
    }
    try {
        m_helper = std::thread([this] { Follow(); });
    } catch (const std::system_error&) {
        // No thread to be had: Finish converts the picture on the caller's thread.
    }
}

ConcurrentConversion::~ConcurrentConversion() { Stop(); }

void ConcurrentConversion::RowsDone(unsigned rows) {
    if (!m_helper.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (rows < m_rowsDone + kRowsPerWake && rows < m_height) return;
        m_rowsDone = rows;
    }
    m_rowsArrived.notify_one();
}

void ConcurrentConversion::Finish() {
    if (!m_helper.joinable()) {
        ConvertToSrgb(m_rgb, size_t{m_width} * m_height, m_colours);
        return;
    }
    RowsDone(m_height);
    m_helper.join();
}

void ConcurrentConversion::Stop() {
    if (!m_helper.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_rowsArrived.notify_one();
    m_helper.join();
}

void ConcurrentConversion::Follow() {
    // The transform is found (and for a new profile built) here, while the decoder starts.
    const SharedTransform transform = TransformToSrgb(m_colours);
    if (!transform || transform->identity()) return;
    const size_t stride = size_t{m_width} * 3;
    unsigned converted = 0;
    while (converted < m_height) {
        unsigned ready = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_rowsArrived.wait(lock, [&] { return m_stopping || m_rowsDone > converted; });
            if (m_stopping) return;
            ready = m_rowsDone;
        }
        uint8_t* first = m_rgb + converted * stride;
        transform->ApplyBand(first, first, size_t{ready - converted} * m_width);
        converted = ready;
    }
}

}  // namespace imgdll::colour
