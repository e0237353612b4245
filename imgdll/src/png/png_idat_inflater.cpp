#include "png/png_idat_inflater.h"

#include "imaging_library.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imgdll::png {
namespace {

// libpng's sizes: input handed to zlib per read, and the scratch output used after the last row.
constexpr size_t kPieceBytes = 8192;
constexpr size_t kScratchBytes = 1024;
// How much of the file is read at once; pieces, headers and CRCs are taken from it.
constexpr size_t kBufferBytes = size_t{128} << 10;
constexpr uint32_t kLargestChunkLength = 0x7FFFFFFF;
constexpr uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};

uint32_t BigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

int ZlibFailure(int result) {
    return result == Z_MEM_ERROR ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_READ;
}

}  // namespace

IdatInflater::IdatInflater(std::FILE* source, const IdatLayout& layout)
    : m_source(source), m_layout(layout), m_chunkLeft(layout.firstChunkLength) {
    m_crc = crc32(0, kIdat, 4);
}

IdatInflater::~IdatInflater() {
    if (m_zlibReady) inflateEnd(&m_zlib);
}

int IdatInflater::Begin(bool deferChecksum) {
    m_buffer.reset(new (std::nothrow) uint8_t[kBufferBytes]);
    if (!m_buffer) return IMG_ERR_NO_MEMORY;
    // Window bits 0: the window the stream's header declares, as libpng asks for.
    const int result = inflateInit2(&m_zlib, 0);
    if (result != Z_OK) return ZlibFailure(result);
    m_zlibReady = true;
    m_deferChecksum = deferChecksum;
    if (deferChecksum && inflateValidate(&m_zlib, 0) != Z_OK) return IMG_ERR_NO_MEMORY;
    return IMG_ERR_NONE;
}

const uint8_t* IdatInflater::Take(size_t bytes) {
    if (m_end - m_begin < bytes) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        m_end += std::fread(m_buffer.get() + m_end, 1, kBufferBytes - m_end, m_source);
        if (m_end < bytes) return nullptr;
    }
    const uint8_t* taken = m_buffer.get() + m_begin;
    m_begin += bytes;
    return taken;
}

int IdatInflater::FinishChunk(uint64_t skip) {
    while (skip > 0) {
        const size_t bytes = static_cast<size_t>(std::min<uint64_t>(skip, kPieceBytes));
        const uint8_t* data = Take(bytes);
        if (data == nullptr) return IMG_ERR_FILE_READ;
        m_crc = crc32(m_crc, data, static_cast<uInt>(bytes));
        skip -= bytes;
    }
    m_chunkLeft = 0;
    const uint8_t* stored = Take(4);
    if (stored == nullptr || BigEndian32(stored) != m_crc) return IMG_ERR_FILE_READ;
    return IMG_ERR_NONE;
}

int IdatInflater::ReadChunkHeader() {
    const uint8_t* header = Take(8);
    if (header == nullptr) return IMG_ERR_FILE_READ;
    const uint32_t length = BigEndian32(header);
    // Image data must go on in the next chunk; any other chunk means it ended too soon.
    if (length > kLargestChunkLength || std::memcmp(header + 4, kIdat, 4) != 0 ||
        length > m_layout.chunkLengthLimit) {
        return IMG_ERR_FILE_READ;
    }
    m_crc = crc32(0, kIdat, 4);
    m_chunkLeft = length;
    return IMG_ERR_NONE;
}

// Called when zlib has used up its input.
int IdatInflater::NextPiece() {
    while (m_chunkLeft == 0) {
        if (const int code = FinishChunk(0); code != IMG_ERR_NONE) return code;
        if (const int code = ReadChunkHeader(); code != IMG_ERR_NONE) return code;
    }
    const size_t bytes = static_cast<size_t>(std::min<uint64_t>(m_chunkLeft, kPieceBytes));
    const uint8_t* data = Take(bytes);
    if (data == nullptr) return IMG_ERR_FILE_READ;
    m_crc = crc32(m_crc, data, static_cast<uInt>(bytes));
    m_chunkLeft -= bytes;
    if (m_streamStart < 0) m_streamStart = data[0];
    for (size_t i = m_pieceBytes > 4 ? m_pieceBytes - 4 : 0; i < m_pieceBytes; ++i) {
        m_recentInput = (m_recentInput << 8) | m_piece[i];
    }
    m_piece = data;
    m_pieceBytes = bytes;
    m_zlib.next_in = const_cast<Bytef*>(data);
    m_zlib.avail_in = static_cast<uInt>(bytes);
    return IMG_ERR_NONE;
}

int IdatInflater::ReadRow(uint8_t* row) {
    unsigned done = 0;
    return Inflate(row, m_layout.rowBytes, done);
}

int IdatInflater::ReadRows(uint8_t* rows, unsigned count, unsigned& done) {
    done = 0;
    // A first byte of 0x78 declares the 32 KB window.
    constexpr int kFullWindow = 7;
    while (done < count && (m_streamStart < 0 || (m_streamStart >> 4) != kFullWindow)) {
        if (const int code = ReadRow(rows + done * m_layout.rowBytes); code != IMG_ERR_NONE) {
            return code;
        }
        ++done;
    }
    if (done == count) return IMG_ERR_NONE;
    const size_t bytes = size_t{count - done} * m_layout.rowBytes;
    if (bytes > UINT32_MAX) {
        // Beyond what one zlib call takes: row by row.
        for (; done < count; ++done) {
            if (const int code = ReadRow(rows + done * m_layout.rowBytes); code != IMG_ERR_NONE) {
                return code;
            }
        }
        return IMG_ERR_NONE;
    }
    unsigned produced = 0;
    const int code = Inflate(rows + done * m_layout.rowBytes, bytes, produced);
    done += produced;
    return code;
}

int IdatInflater::Inflate(uint8_t* out, size_t bytes, unsigned& rowsDone) {
    m_zlib.next_out = out;
    // Callers keep `bytes` within 4 GiB: a row is under 2^30 bytes by the pixel limit.
    m_zlib.avail_out = static_cast<uInt>(bytes);
    int code = IMG_ERR_NONE;
    do {
        if (m_zlib.avail_in == 0) {
            code = NextPiece();
            if (code != IMG_ERR_NONE) break;
        }
        const int result = inflate(&m_zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Data beyond the picture is tolerated; a stream that ends early is not (below).
            m_ended = true;
            break;
        }
        if (result != Z_OK) {
            code = ZlibFailure(result);
            break;
        }
    } while (m_zlib.avail_out > 0);
    const size_t left = m_zlib.avail_out;
    m_zlib.avail_out = 0;
    m_rowBytesOut += bytes - left;
    if (m_ended && m_deferChecksum && m_rowBytesOut % m_layout.rowBytes == 0) {
        // The checksum is the last four bytes zlib took.
        uint32_t stored = m_recentInput;
        const size_t taken = m_pieceBytes - m_zlib.avail_in;
        for (size_t i = taken > 4 ? taken - 4 : 0; i < taken; ++i)
            stored = (stored << 8) | m_piece[i];
        m_endedAtRow = true;
        m_endRows = m_rowBytesOut / m_layout.rowBytes;
        m_storedChecksum = stored;
    }
    rowsDone = static_cast<unsigned>((bytes - left) / m_layout.rowBytes);
    if (code == IMG_ERR_NONE && left > 0) code = IMG_ERR_FILE_READ;
    return code;
}

bool IdatInflater::DeferredChecksum(uint64_t& rows, uint32_t& stored) const {
    rows = m_endRows;
    stored = m_storedChecksum;
    return m_endedAtRow;
}

int IdatInflater::Finish() {
    if (!m_ended) {
        // What the stream holds past the picture is inflated and dropped until it ends, fails
        // (tolerated) or gives nothing on a first try; image data that runs out without an end
        // after giving more is an error, as it is to libpng.
        uint8_t scratch[kScratchBytes];
        size_t extra = 0;
        do {
            if (m_zlib.avail_in == 0) {
                if (const int code = NextPiece(); code != IMG_ERR_NONE) return code;
            }
            m_zlib.next_out = scratch;
            m_zlib.avail_out = kScratchBytes;
            const int result = inflate(&m_zlib, Z_NO_FLUSH);
            extra += kScratchBytes - m_zlib.avail_out;
            m_zlib.avail_out = 0;
            if (result == Z_STREAM_END) m_ended = true;
            if (result != Z_OK) break;
        } while (extra > 0);
    }
    m_zlib.avail_in = 0;
    return FinishChunk(m_chunkLeft);
}

}  // namespace imgdll::png
