// ImgQuantize over libimagequant: the palette of at most `colours` entries and one index byte
// per pixel, with Floyd-Steinberg dithering where the palette cannot hold every colour.
#include "deferred/deferred_entries.h"
#include "ops/op_support.h"

#include "library_state.h"

#include <libimagequant.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace imgdll::ops {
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

struct RgbSource {
    const uint8_t* rgb;
    size_t rowBytes;
};

// Hands libimagequant one row as RGBA on demand, so the picture is never copied whole.
// libimagequant may call this from several threads at once; it only reads.
void ReadRgbaRow(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* source = static_cast<const RgbSource*>(userInfo);
    const uint8_t* in = source->rgb + size_t(row) * source->rowBytes;
    for (int x = 0; x < width; ++x, in += 3) rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

// Progress of both phases (palette search 0-50, remapping 50-100) goes to the caller's
// callback, only from the calling thread: libimagequant may report from its worker threads.
// Only the calling thread sets `cancelled`; the workers read it to stop too. It publishes no
// other data, so relaxed ordering is enough: a worker needs to see it soon, not in any order.
// `base` changes between the two phases, while no worker runs, and only the caller reads it.
struct ProgressRelay {
    std::thread::id caller = std::this_thread::get_id();
    unsigned base = 0;
    std::atomic<bool> cancelled{false};

    bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

int RelayProgress(float percent, void* userInfo) {
    auto* relay = static_cast<ProgressRelay*>(userInfo);
    if (relay->Cancelled()) return 0;
    if (std::this_thread::get_id() != relay->caller) return 1;
    const unsigned done = relay->base + static_cast<unsigned>(percent / 2.0f);
    if (!ReportProgress(done > 100 ? 100 : done, 100)) {
        relay->cancelled.store(true, std::memory_order_relaxed);
        return 0;
    }
    return 1;
}

}  // namespace
}  // namespace imgdll::ops

extern "C" int imgdll_quantize(const uint8_t* rgb, uint8_t* indices, unsigned width,
                               unsigned height, int colours, ImgPaletteEntry* palette) {
    using namespace imgdll;
    using namespace imgdll::ops;
    const auto bytes = CheckPicture(rgb, width, height);
    if (!bytes) return 0;
    if (indices == nullptr || palette == nullptr || colours < 2 || colours > 256) {
        return Fail(IMG_ERR_BAD_PARAM);
    }
    // libimagequant takes int sizes; IMG_MAX_PIXELS keeps both sides and their product in range.
    const size_t pixelCount = *bytes / 3;

    ProgressRelay relay;
    if (!ReportProgress(0, 100)) return Fail(IMG_ERR_CANCELLED);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) return Fail(IMG_ERR_NO_MEMORY);
    // Quality 0-100 never fails for quality reasons: the best palette of `colours` is used.
    if (liq_set_max_colors(attr.get(), colours) != LIQ_OK ||
        liq_set_quality(attr.get(), 0, 100) != LIQ_OK) {
        return Fail(IMG_ERR_INTERNAL);
    }
    liq_attr_set_progress_callback(attr.get(), RelayProgress, &relay);

    RgbSource source{rgb, size_t{width} * 3};
    std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_custom(
        attr.get(), ReadRgbaRow, &source, static_cast<int>(width), static_cast<int>(height), 0.0));
    if (!image) return Fail(IMG_ERR_NO_MEMORY);

    liq_result* rawResult = nullptr;
    const liq_error quantized = liq_image_quantize(image.get(), attr.get(), &rawResult);
    std::unique_ptr<liq_result, ResultDeleter> result(rawResult);
    if (relay.Cancelled() || quantized == LIQ_ABORTED) return Fail(IMG_ERR_CANCELLED);
    if (quantized == LIQ_OUT_OF_MEMORY) return Fail(IMG_ERR_NO_MEMORY);
    if (quantized != LIQ_OK || !result) return Fail(IMG_ERR_INTERNAL);

    relay.base = 50;
    liq_result_set_progress_callback(result.get(), RelayProgress, &relay);
    liq_set_dithering_level(result.get(), 1.0f);
    const liq_error remapped =
        liq_write_remapped_image(result.get(), image.get(), indices, pixelCount);
    if (relay.Cancelled() || remapped == LIQ_ABORTED) return Fail(IMG_ERR_CANCELLED);
    if (remapped == LIQ_OUT_OF_MEMORY) return Fail(IMG_ERR_NO_MEMORY);
    if (remapped != LIQ_OK) return Fail(IMG_ERR_INTERNAL);

    const liq_palette* coloursFound = liq_get_palette(result.get());
    if (coloursFound == nullptr || coloursFound->count > IMG_PALETTE_ENTRIES) {
        return Fail(IMG_ERR_INTERNAL);
    }
    std::memset(palette, 0, sizeof(ImgPaletteEntry) * IMG_PALETTE_ENTRIES);
    for (unsigned i = 0; i < coloursFound->count; ++i) {
        const liq_color& c = coloursFound->entries[i];
        palette[i] = ImgPaletteEntry{c.r, c.g, c.b, 0};
    }
    if (!ReportProgress(100, 100)) return Fail(IMG_ERR_CANCELLED);
    return Succeed();
}
