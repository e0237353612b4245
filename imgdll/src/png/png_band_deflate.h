// One band of a picture's rows filtered and deflated as a piece of the single zlib stream the
// image data is: raw deflate that ends on a byte boundary, so that the pieces joined after a
// zlib header decode as one stream. zlib primes each band with the last 32 KB of the rows above
// it; libdeflate has no such dictionary. Bands are independent of each other and can be made
// on different threads.
#pragma once

#include <libdeflate.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace imgdll::png {

enum class Deflater {
    kZlib,
    // Deflates dithered palette photographs in half zlib's time, smaller, but drawings much
    // larger; it has no dictionary nor strategies.
    kLibdeflate,
};

// How the filtered rows are deflated: the library, its level and (zlib) the strategy.
struct DeflateSetting {
    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
    Deflater deflater = Deflater::kZlib;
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
// the library itself writes them.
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

// Clears the final-block mark of the complete raw deflate stream in `bytes` (`size` long) and
// ends it with an empty stored block on a byte boundary, as a sync flush does, so that more
// deflate data can follow it. `bytes` has room for 5 bytes more. Returns the new length, or
// nothing when `size` bytes are not exactly one complete stream.
std::optional<size_t> ContinueStream(uint8_t* bytes, size_t size);

// Deflates bands, one after another, on one thread, keeping its scratch rows. Each band gets
// a zlib stream of its own: a reset stream would keep bytes of the band before past the end of
// the data, which its match search reads, and the output would then depend on which bands a
// thread happened to take. libdeflate's compressor starts afresh on every call.
class BandDeflater {
public:
    explicit BandDeflater(const DeflateSetting& setting) : m_setting(setting) {}

    // Filters rows [first, end) of `rows` and deflates them into `band` as the piece of the
    // stream that follows all rows above `first`; `finish` ends the stream (its last block),
    // otherwise the piece ends with an empty stored block on a byte boundary. Returns
    // IMG_ERR_NONE, IMG_ERR_NO_MEMORY or IMG_ERR_PNG_INTERNAL.
    int Deflate(const RowsToFilter& rows, unsigned first, unsigned end, bool finish,
                DeflatedBand& band);

    // The same for rows [first, end) as a whole stream of their own, without the rows above:
    // for samples, which then compare zlib and libdeflate on the same terms.
    int DeflateAlone(const RowsToFilter& rows, unsigned first, unsigned end, DeflatedBand& band);

private:
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const {
            libdeflate_free_compressor(compressor);
        }
    };

    void Filter(const RowsToFilter& rows, unsigned from, unsigned end);
    int DeflateRows(const RowsToFilter& rows, unsigned first, unsigned end, bool primed,
                    bool finish, DeflatedBand& band);
    int DeflateWithZlib(const uint8_t* data, size_t length, size_t dictionaryBytes, bool finish,
                        DeflatedBand& band) const;
    int DeflateWithLibdeflate(const uint8_t* data, size_t length, bool finish, DeflatedBand& band);

    DeflateSetting m_setting;
    std::unique_ptr<libdeflate_compressor, FreeCompressor> m_compressor;  // made on first use
    std::vector<uint8_t> m_filtered;  // the rows that give the dictionary, then the band's
    std::vector<uint8_t> m_zeros;     // the row above the first
};

}  // namespace imgdll::png
