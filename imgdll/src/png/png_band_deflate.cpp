#include "png/png_band_deflate.h"

#include "imaging_library.h"
#include "png/png_row_filter_choice.h"

#include <algorithm>
#include <new>

namespace imgdll::png {
namespace {

// How far back deflate looks for matches: the dictionary a band is primed with.
constexpr size_t kWindowBytes = size_t{1} << 15;
// zlib counts input and output in 32-bit fields; longer spans go through in pieces.
constexpr size_t kLargestPiece = size_t{1} << 30;
// What a sync flush adds past deflateBound's bound, with room to spare.
constexpr size_t kFlushBytes = 64;

// Makes `band` hold at least `capacity` bytes, keeping the first `kept`.
void Reserve(DeflatedBand& band, size_t capacity, size_t kept) {
    if (band.capacity >= capacity) return;
    auto larger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    std::copy(band.buffer.get(), band.buffer.get() + kept, larger.get());
    band.buffer = std::move(larger);
    band.capacity = capacity;
}

// A zlib stream for raw deflate (negative window bits: the zlib header and Adler-32 belong to
// the whole stream, not to a band), window and memory as libpng sets them for image data.
class RawDeflateStream {
public:
    explicit RawDeflateStream(const DeflateSetting& setting)
        : m_ready(deflateInit2(&m_stream, setting.level, Z_DEFLATED, -15, 8, setting.strategy) ==
                  Z_OK) {}
    ~RawDeflateStream() {
        if (m_ready) deflateEnd(&m_stream);
    }
    RawDeflateStream(const RawDeflateStream&) = delete;
    RawDeflateStream& operator=(const RawDeflateStream&) = delete;

    bool ready() const { return m_ready; }
    z_stream& get() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready;
};

}  // namespace

void ZlibHeader(const DeflateSetting& setting, uint8_t header[2]) {
    const int level = setting.level == Z_DEFAULT_COMPRESSION ? 6 : setting.level;
    unsigned levelFlags = 3;
    if (setting.strategy >= Z_HUFFMAN_ONLY || level < 2)
        levelFlags = 0;
    else if (level < 6)
        levelFlags = 1;
    else if (level == 6)
        levelFlags = 2;
    unsigned bits = (Z_DEFLATED + ((15 - 8) << 4)) << 8 | levelFlags << 6;
    bits += 31 - bits % 31;
    header[0] = static_cast<uint8_t>(bits >> 8);
    header[1] = static_cast<uint8_t>(bits);
}

void BandDeflater::Filter(const RowsToFilter& rows, unsigned from, unsigned end) {
    const size_t filteredStride = rows.FilteredStride();
    m_filtered.resize(size_t{end - from} * filteredStride);
    if (from == 0 && rows.adaptive) m_zeros.assign(rows.stride, 0);
    for (unsigned y = from; y < end; ++y) {
        const uint8_t* row = rows.pixels + size_t{y} * rows.stride;
        uint8_t* out = m_filtered.data() + size_t{y - from} * filteredStride;
        if (rows.adaptive) {
            const uint8_t* prior = y == 0 ? m_zeros.data() : row - rows.stride;
            FilterRowAdaptive(row, prior, rows.stride, rows.pixelBytes, out);
        } else {
            out[0] = kFilterNone;
            std::copy(row, row + rows.stride, out + 1);
        }
    }
}

int BandDeflater::Deflate(const RowsToFilter& rows, unsigned first, unsigned end, bool finish,
                          DeflatedBand& band) {
    try {
        // The rows above the band are filtered again here, for the dictionary, so that no band
        // waits for another.
        const size_t filteredStride = rows.FilteredStride();
        const auto dictionaryRows = static_cast<unsigned>(
            std::min<size_t>(first, (kWindowBytes + filteredStride - 1) / filteredStride));
        Filter(rows, first - dictionaryRows, end);
        const uint8_t* data = m_filtered.data() + size_t{dictionaryRows} * filteredStride;
        const size_t length = size_t{end - first} * filteredStride;

        RawDeflateStream deflating(m_setting);
        if (!deflating.ready()) return IMG_ERR_NO_MEMORY;
        z_stream& stream = deflating.get();
        if (dictionaryRows > 0) {
            const size_t bytes = std::min(kWindowBytes, size_t{dictionaryRows} * filteredStride);
            if (deflateSetDictionary(&stream, data - bytes, static_cast<uInt>(bytes)) != Z_OK)
                return IMG_ERR_PNG_INTERNAL;
        }
        band.adler = static_cast<uint32_t>(adler32_z(1, data, length));
        band.filteredBytes = length;

        // Room for the whole band at once. Running out in the middle of a sync flush would
        // make zlib repeat the flush's empty block, and the bytes would depend on the room.
        Reserve(band, deflateBound(&stream, length) + kFlushBytes, 0);
        size_t produced = 0;
        const uint8_t* next = data;
        size_t left = length;
        for (;;) {
            const size_t piece = std::min(left, kLargestPiece);
            const bool lastPiece = piece == left;
            stream.next_in = const_cast<Bytef*>(next);  // zlib's interface is not const
            stream.avail_in = static_cast<uInt>(piece);
            const int flush = !lastPiece ? Z_NO_FLUSH : (finish ? Z_FINISH : Z_SYNC_FLUSH);
            int result = Z_OK;
            // Until deflate leaves output space unused: then it took all input and, on a
            // flush, wrote everything out.
            do {
                if (produced == band.capacity) Reserve(band, band.capacity * 2, produced);
                const size_t room = std::min(band.capacity - produced, kLargestPiece);
                stream.next_out = band.buffer.get() + produced;
                stream.avail_out = static_cast<uInt>(room);
                result = deflate(&stream, flush);
                produced += room - stream.avail_out;
                if (result == Z_STREAM_ERROR) return IMG_ERR_PNG_INTERNAL;
            } while (stream.avail_out == 0 && result != Z_STREAM_END);
            next += piece;
            left -= piece;
            if (lastPiece) break;
        }
        band.size = produced;
        return IMG_ERR_NONE;
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

}  // namespace imgdll::png
