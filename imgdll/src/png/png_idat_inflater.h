// Inflates a PNG's image data straight from the file, one row at a time, the way libpng's
// sequential reader does it: zlib gets the same pieces of input (at most 8192 bytes of a chunk,
// the next only once the last is used up) and the same output space (one row per call), and
// each chunk's length and CRC are checked at the same points. Which damaged files fail, at which
// row, and which are tolerated (extra data after the last row, a bad Adler-32 found only after
// it) therefore stays exactly what libpng makes of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <zlib.h>

namespace imgdll::png {

struct IdatLayout {
    // Data bytes of the first IDAT chunk, whose header the caller has already read; the stream
    // stands at its first data byte.
    uint32_t firstChunkLength = 0;
    // The longest IDAT chunk accepted (libpng refuses longer ones as too large).
    uint64_t chunkLengthLimit = 0;
    // Bytes of one row, its filter byte included.
    size_t rowBytes = 0;
};

class IdatInflater {
public:
    IdatInflater(std::FILE* source, const IdatLayout& layout);
    ~IdatInflater();
    IdatInflater(const IdatInflater&) = delete;
    IdatInflater& operator=(const IdatInflater&) = delete;

    // Each returns IMG_ERR_NONE, IMG_ERR_FILE_READ or IMG_ERR_NO_MEMORY.
    // With `deferChecksum` zlib does not compute the stream's Adler-32: the caller computes it
    // over the rows (on another thread) and compares it where DeferredChecksum says.
    int Begin(bool deferChecksum = false);
    // The next row, filter byte first, rowBytes bytes.
    int ReadRow(uint8_t* row);
    // The next `count` rows into `rows`, one after the other; `done` tells how many are whole
    // when it fails. Streams with zlib's full 32 KB window are inflated in one call for all of
    // them (which spares zlib a copy of every row into its window and its slow path at each row's
    // end); what a stream with a smaller window may refer back to depends on how its output is
    // cut, so those still go a row per call, as libpng cuts it.
    int ReadRows(uint8_t* rows, unsigned count, unsigned& done);
    // After the last row: the rest of the stream is inflated (if it did not end yet) and the
    // current chunk's CRC checked; nothing after that chunk is read.
    int Finish();

    // When the stream ended while rows were being inflated, right after a whole row: the rows
    // before its end and the Adler-32 it stores. A mismatch fails the read before the last of
    // those rows is handed out, as zlib's own check would. (Where the stream ends inside a row
    // that row fails anyway, and after the last row a wrong checksum is tolerated.)
    bool DeferredChecksum(uint64_t& rows, uint32_t& stored) const;

private:
    int Inflate(uint8_t* out, size_t bytes, unsigned& rowsDone);
    int NextPiece();
    int FinishChunk(uint64_t skip);
    int ReadChunkHeader();
    const uint8_t* Take(size_t bytes);

    std::FILE* m_source;
    IdatLayout m_layout;
    z_stream m_zlib{};
    bool m_zlibReady = false;
    bool m_ended = false;
    int m_streamStart = -1;  // the zlib header's first byte, once read
    bool m_deferChecksum = false;
    bool m_endedAtRow = false;
    uint64_t m_rowBytesOut = 0;  // bytes given out as rows
    uint64_t m_endRows = 0;
    uint32_t m_storedChecksum = 0;
    const uint8_t* m_piece = nullptr;  // the input zlib is given
    size_t m_pieceBytes = 0;
    uint32_t m_recentInput = 0;  // the last four bytes of earlier pieces, the latest lowest
    uint64_t m_chunkLeft = 0;
    uLong m_crc = 0;
    std::unique_ptr<uint8_t[]> m_buffer;  // bytes read from the file and not yet taken
    size_t m_begin = 0;
    size_t m_end = 0;
};

}  // namespace imgdll::png
