// ImgQuantize: the palette of at most `colours` entries (libimagequant) and one index byte per
// pixel, with Floyd-Steinberg dithering where the palette cannot hold every colour.
#include "deferred/deferred_entries.h"
#include "ops/op_support.h"
#include "quantize/dither.h"
#include "quantize/palette_search.h"

#include "library_state.h"

#include <cstring>

// Splits one 0-100 progress scale between a palette search and a dithering pass that maps the
// picture onto the palette found. An error code from either step ends the call before the caller's
// palette is touched. That array must have room for IMG_PALETTE_ENTRIES entries, however few
// colours are asked for.
extern "C" int imgdll_quantize(const uint8_t* rgb, uint8_t* indices, unsigned width,
                               unsigned height, int colours, ImgPaletteEntry* palette) {
    using namespace imgdll;
    const auto bytes = ops::CheckPicture(rgb, width, height);
    if (!bytes) return 0;
    if (indices == nullptr || palette == nullptr || colours < 2 || colours > 256) {
        return Fail(IMG_ERR_BAD_PARAM);
    }

    // Progress: the palette search 0-50, the dithering 50-100.
    if (!ReportProgress(0, 100)) return Fail(IMG_ERR_CANCELLED);
    quantize::Palette found;
    const int searched =
        quantize::SearchPalette(rgb, width, height, colours, found,
                                [](unsigned percent) { return ReportProgress(percent / 2, 100); });
    if (searched != IMG_ERR_NONE) return Fail(searched);

    const int dithered =
        quantize::DitherToPalette(rgb, width, height, found, indices, [&](unsigned rows) {
            // With 200 rows, 100 finished ones give 50 + 100 * 50 / 200 = 75. The product is taken
            // in 64 bits so that a tall picture cannot wrap it.
            return ReportProgress(50 + unsigned(uint64_t{rows} * 50 / height), 100);
        });
    if (dithered != IMG_ERR_NONE) return Fail(dithered);

    // Entries from found.count on stay zero instead of keeping what the caller had there.
    std::memset(palette, 0, sizeof(ImgPaletteEntry) * IMG_PALETTE_ENTRIES);
    for (unsigned i = 0; i < found.count; ++i) {
        const quantize::Colour& c = found.entries[i];
        palette[i] = ImgPaletteEntry{c.red, c.green, c.blue, 0};
    }
    if (!ReportProgress(100, 100)) return Fail(IMG_ERR_CANCELLED);
    return Succeed();
}
