#include "quantize/palette_search.h"

#include "imaging_library.h"

#include <libimagequant.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace imgdll::quantize {
namespace {

struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The pixels the search looks at: every `step`-th pixel of every `step`-th row, from the middle
// of each step x step block.
struct Grid {
    const uint8_t* rgb;
    unsigned width;
    unsigned height;
    unsigned step;

    int Columns() const { return static_cast<int>(width / step); }
    int Rows() const { return static_cast<int>(height / step); }
};

// Above this many pixels the search looks at a grid of about this many.
constexpr double kSearchedPixels = 1u << 19;

unsigned GridStep(unsigned width, unsigned height) {
    const double pixels = double(width) * double(height);
    if (pixels <= kSearchedPixels) return 1;
    const auto step = static_cast<unsigned>(std::ceil(std::sqrt(pixels / kSearchedPixels)));
    return std::max(1u, std::min({step, width, height}));
}

// Hands libimagequant one grid row as RGBA on demand, so the picture is never copied whole.
// libimagequant may call this from several threads at once; it only reads.
void ReadGridRow(liq_color rowOut[], int row, int columns, void* userInfo) {
    const auto* grid = static_cast<const Grid*>(userInfo);
    const unsigned middle = grid->step / 2;
    const uint8_t* in =
        grid->rgb + (size_t(row) * grid->step + middle) * grid->width * 3 + size_t{middle} * 3;
    const size_t stride = size_t{grid->step} * 3;
    for (int x = 0; x < columns; ++x, in += stride) rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

// Progress goes to the caller's function only from the calling thread: libimagequant may
// report from its worker threads. Only the calling thread sets `cancelled`; the workers read it
// to stop too. It publishes no other data, so relaxed ordering is enough.
struct ProgressRelay {
    const std::function<bool(unsigned percent)>& progress;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> cancelled{false};

    bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

int RelayProgress(float percent, void* userInfo) {
    auto* relay = static_cast<ProgressRelay*>(userInfo);
    if (relay->Cancelled()) return 0;
    if (std::this_thread::get_id() != relay->caller) return 1;
    if (!relay->progress(percent >= 100.0f ? 100u : static_cast<unsigned>(percent))) {
        relay->cancelled.store(true, std::memory_order_relaxed);
        return 0;
    }
    return 1;
}

}  // namespace

int SearchPalette(const uint8_t* rgb, unsigned width, unsigned height, int colours,
                  Palette& palette, const std::function<bool(unsigned percent)>& progress) {
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) return IMG_ERR_NO_MEMORY;
    // Quality 0-100 never fails for quality reasons: the best palette of `colours` is used.
    if (liq_set_max_colors(attr.get(), colours) != LIQ_OK ||
        liq_set_quality(attr.get(), 0, 100) != LIQ_OK) {
        return IMG_ERR_INTERNAL;
    }
    ProgressRelay relay{progress};
    liq_attr_set_progress_callback(attr.get(), RelayProgress, &relay);

    // libimagequant takes int sizes; IMG_MAX_PIXELS keeps both sides and their product in range.
    Grid grid{rgb, width, height, GridStep(width, height)};
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_custom(attr.get(), ReadGridRow, &grid, grid.Columns(), grid.Rows(), 0.0));
    if (!image) return IMG_ERR_NO_MEMORY;

    liq_result* rawResult = nullptr;
    const liq_error quantized = liq_image_quantize(image.get(), attr.get(), &rawResult);
    std::unique_ptr<liq_result, ResultDeleter> result(rawResult);
    if (relay.Cancelled() || quantized == LIQ_ABORTED) return IMG_ERR_CANCELLED;
    if (quantized == LIQ_OUT_OF_MEMORY) return IMG_ERR_NO_MEMORY;
    if (quantized != LIQ_OK || !result) return IMG_ERR_INTERNAL;

    const liq_palette* found = liq_get_palette(result.get());
    if (found == nullptr || found->count == 0 || found->count > palette.entries.size())
        return IMG_ERR_INTERNAL;
    palette.count = found->count;
    for (unsigned i = 0; i < found->count; ++i) {
        const liq_color& c = found->entries[i];
        palette.entries[i] = Colour{c.r, c.g, c.b};
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::quantize
