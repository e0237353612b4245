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
    : rgb_(rgb), width_(width), height_(height), colours_(std::move(colours)) {
    if (colours_.IsSrgb() || size_t{width} * height < kPixelsWorthAThread ||
        std::thread::hardware_concurrency() < 2) {
        return;
    }
    try {
        helper_ = std::thread([this] { Follow(); });
    } catch (const std::system_error&) {
        // No thread to be had: Finish converts the picture on the caller's thread.
    }
}

ConcurrentConversion::~ConcurrentConversion() { Stop(); }

void ConcurrentConversion::RowsDone(unsigned rows) {
    if (!helper_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (rows < rows_done_ + kRowsPerWake && rows < height_) return;
        rows_done_ = rows;
    }
    rows_arrived_.notify_one();
}

void ConcurrentConversion::Finish() {
    if (!helper_.joinable()) {
        ConvertToSrgb(rgb_, size_t{width_} * height_, colours_);
        return;
    }
    RowsDone(height_);
    helper_.join();
}

void ConcurrentConversion::Stop() {
    if (!helper_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    rows_arrived_.notify_one();
    helper_.join();
}

void ConcurrentConversion::Follow() {
    // The transform is found (and for a new profile built) here, while the decoder starts.
    const SharedTransform transform = TransformToSrgb(colours_);
    if (!transform || transform->identity()) return;
    const size_t stride = size_t{width_} * 3;
    unsigned converted = 0;
    while (converted < height_) {
        unsigned ready = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            rows_arrived_.wait(lock, [&] { return stopping_ || rows_done_ > converted; });
            if (stopping_) return;
            ready = rows_done_;
        }
        uint8_t* first = rgb_ + converted * stride;
        transform->ApplyBand(first, first, size_t{ready - converted} * width_);
        converted = ready;
    }
}

}  // namespace imgdll::colour
