// One band of a picture's rows filtered and deflated as a piece of the single zlib stream the
// image data is: raw deflate that ends on a byte boundary, primed with the last 32 KB of the
// rows above it, so that the pieces joined after a zlib header decode as one stream. Bands are
// independent of each other and can be made on different threads.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace imgdll::png {

// The zlib level and strategy the filtered rows are deflated with.
struct DeflateSetting {
    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
};

// A picture's samples and how its rows are filtered: adaptively (RGB), or with filter None
// (palette indices, whose differences mean nothing).
struct RowsToFilter {
    const uint8_t* pixels = nullptr;
    size_t stride = 0;  // bytes per row
    unsigned height = 0;
    unsigned pixelBytes = 3;  // 1 or 3
    bool adaptive = true;

    // Bytes per filtered row: the filter type, then the row.
    size_t FilteredStride() const { return stride + 1; }
};

// The two bytes that open a zlib stream made with `setting` (32 KB window, no dictionary), as
// zlib itself writes them.
void ZlibHeader(const DeflateSetting& setting, uint8_t header[2]);

struct DeflatedBand {
    // The raw deflate: the first `size` bytes of `buffer`, which holds `capacity` and is kept
    // from band to band. It is not cleared when made, so pages deflate never writes to take no
    // memory.
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    size_t size = 0;
    uint32_t adler = 1;        // Adler-32 of the band's filtered rows
    size_t filteredBytes = 0;  // their length

    std::span<const uint8_t> Bytes() const { return {buffer.get(), size}; }
};

// Deflates bands, one after another, on one thread, keeping its scratch rows. Each band gets
// a zlib stream of its own: a reset stream would keep bytes of the band before past the end of
// the data, which its match search reads, and the output would then depend on which bands a
// thread happened to take.
class BandDeflater {
public:
    explicit BandDeflater(const DeflateSetting& setting) : m_setting(setting) {}

    // Filters rows [first, end) of `rows` and deflates them into `band` as the piece of the
    // stream that follows all rows above `first`; `finish` ends the stream (its last block),
    // otherwise the piece ends with an empty stored block on a byte boundary. Returns
    // IMG_ERR_NONE, IMG_ERR_NO_MEMORY or IMG_ERR_PNG_INTERNAL.
    int Deflate(const RowsToFilter& rows, unsigned first, unsigned end, bool finish,
                DeflatedBand& band);

private:
    void Filter(const RowsToFilter& rows, unsigned from, unsigned end);

    DeflateSetting m_setting;
    std::vector<uint8_t> m_filtered;  // the rows that give the dictionary, then the band's
    std::vector<uint8_t> m_zeros;     // the row above the first
};

}  // namespace imgdll::png
