#include "png/png_band_deflate.h"

#include "imaging_library.h"
#include "png/png_row_filter_choice.h"

#include <algorithm>
#include <array>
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
    // The level field: 0 fastest, 1 fast, 2 default, 3 slowest, as each library fills it in.
    unsigned levelFlags = 3;
    if (setting.deflater == Deflater::kLibdeflate) {
        levelFlags = level < 2 ? 0 : (level < 6 ? 1 : (level < 8 ? 2 : 3));
    } else if (setting.strategy >= Z_HUFFMAN_ONLY || level < 2) {
        levelFlags = 0;
    } else if (level < 6) {
        levelFlags = 1;
    } else if (level == 6) {
        levelFlags = 2;
    }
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
    return DeflateRows(rows, first, end, true, finish, band);
}

int BandDeflater::DeflateAlone(const RowsToFilter& rows, unsigned first, unsigned end,
                               DeflatedBand& band) {
    return DeflateRows(rows, first, end, false, true, band);
}

int BandDeflater::DeflateRows(const RowsToFilter& rows, unsigned first, unsigned end, bool primed,
                              bool finish, DeflatedBand& band) {
    try {
        // zlib's dictionary: the rows above the band are filtered again here, so that no band
        // waits for another.
        const size_t filteredStride = rows.FilteredStride();
        const auto dictionaryRows =
            primed && m_setting.deflater == Deflater::kZlib
                ? static_cast<unsigned>(
                      std::min<size_t>(first, (kWindowBytes + filteredStride - 1) / filteredStride))
                : 0u;
        Filter(rows, first - dictionaryRows, end);
        const uint8_t* data = m_filtered.data() + size_t{dictionaryRows} * filteredStride;
        const size_t length = size_t{end - first} * filteredStride;
        band.adler = static_cast<uint32_t>(adler32_z(1, data, length));
        band.filteredBytes = length;
        if (m_setting.deflater == Deflater::kLibdeflate)
            return DeflateWithLibdeflate(data, length, finish, band);
        const size_t dictionaryBytes =
            std::min(kWindowBytes, size_t{dictionaryRows} * filteredStride);
        return DeflateWithZlib(data, length, dictionaryBytes, finish, band);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

int BandDeflater::DeflateWithZlib(const uint8_t* data, size_t length, size_t dictionaryBytes,
                                  bool finish, DeflatedBand& band) const {
    RawDeflateStream deflating(m_setting);
    if (!deflating.ready()) return IMG_ERR_NO_MEMORY;
    z_stream& stream = deflating.get();
    if (dictionaryBytes > 0 && deflateSetDictionary(&stream, data - dictionaryBytes,
                                                    static_cast<uInt>(dictionaryBytes)) != Z_OK) {
        return IMG_ERR_PNG_INTERNAL;
    }
    // Room for the whole band at once. Running out in the middle of a sync flush would make
    // zlib repeat the flush's empty block, and the bytes would depend on the room.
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
        // Until deflate leaves output space unused: then it took all input and, on a flush,
        // wrote everything out.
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
}

int BandDeflater::DeflateWithLibdeflate(const uint8_t* data, size_t length, bool finish,
                                        DeflatedBand& band) {
    if (!m_compressor) m_compressor.reset(libdeflate_alloc_compressor(m_setting.level));
    if (!m_compressor) return IMG_ERR_NO_MEMORY;
    Reserve(band, libdeflate_deflate_compress_bound(m_compressor.get(), length) + kFlushBytes, 0);
    const size_t size = libdeflate_deflate_compress(m_compressor.get(), data, length,
                                                    band.buffer.get(), band.capacity);
    if (size == 0) return IMG_ERR_PNG_INTERNAL;
    if (finish) {
        band.size = size;
        return IMG_ERR_NONE;
    }
    const auto continued = ContinueStream(band.buffer.get(), size);
    if (!continued) return IMG_ERR_PNG_INTERNAL;
    band.size = *continued;
    return IMG_ERR_NONE;
}

std::optional<size_t> ContinueStream(uint8_t* bytes, size_t size) {
    // zlib's inflate, stopping at every block boundary, finds where the last block starts and
    // where the stream ends, to the bit.
    if (size > kLargestPiece) return std::nullopt;  // far longer than any band deflates to
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
    stream.next_in = bytes;
    stream.avail_in = static_cast<uInt>(size);
    uint64_t blockStart = 0, lastBlockStart = 0, end = 0;
    bool ended = false;
    std::array<uint8_t, 1 << 14> scratch{};
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        result = inflate(&stream, Z_BLOCK);
        if (result == Z_OK && (stream.data_type & 128) != 0) {
            // At a block boundary: the bit it lies on, counted from the unused bits of the
            // last byte taken; +64 says the block that just ended was the last.
            const uint64_t bit = uint64_t{stream.total_in} * 8 - (stream.data_type & 7);
            if ((stream.data_type & 64) != 0) {
                lastBlockStart = blockStart;
                end = bit;
                ended = true;
            } else {
                blockStart = bit;
            }
        }
    }
    const bool whole =
        result == Z_STREAM_END && ended && stream.total_in == size && (end + 7) / 8 == size;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;

    bytes[lastBlockStart / 8] &= static_cast<uint8_t>(~(1u << (lastBlockStart % 8)));
    const auto endBits = static_cast<unsigned>(end % 8);
    if (endBits != 0) bytes[size - 1] &= static_cast<uint8_t>((1u << endBits) - 1);
    // The stored block's three header bits (all zero: not final, stored) go after the end,
    // in a byte of their own when the last one has too few left; then its lengths, 0 and ~0.
    if (endBits == 0 || endBits > 5) bytes[size++] = 0;
    for (const uint8_t byte : {0x00, 0x00, 0xff, 0xff}) bytes[size++] = byte;
    return size;
}

}  // namespace imgdll::png
