/*
 * Streams a chunk directly from the caller's pieces without joining them: their sizes are summed
 * first because the length field precedes the data, and the CRC is carried from piece to piece.
 */
#include "png/png_chunk_writer.h"

#include "imaging_library.h"

#include <zlib.h>

namespace imgdll::png {
namespace {

bool Put(std::FILE* stream, const uint8_t* bytes, size_t length) {
    return length == 0 || std::fwrite(bytes, 1, length, stream) == length;
}

}  // namespace

int WriteChunk(std::FILE* stream, const char* type,
               std::initializer_list<std::span<const uint8_t>> pieces) {
    uint64_t length = 0;
    for (const auto& piece : pieces) length += piece.size();
    // Tested before anything is written, so a refused chunk leaves the stream untouched and the
    // cast to 32 bits loses nothing.
    if (length > kLargestChunkData) return IMG_ERR_PNG_INTERNAL;

    uint8_t head[8];
    PutBigEndian(static_cast<uint32_t>(length), head);
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
    // The CRC covers the type and the data.
    uLong crc = crc32_z(0, head + 4, 4);
    if (!Put(stream, head, sizeof head)) return IMG_ERR_FILE_WRITE;
    // With no pieces, as for IEND, the length is 0 and the CRC is that of the type alone.
    for (const auto& piece : pieces) {
        crc = crc32_z(crc, piece.data(), piece.size());
        if (!Put(stream, piece.data(), piece.size())) return IMG_ERR_FILE_WRITE;
    }
    uint8_t tail[4];
    PutBigEndian(static_cast<uint32_t>(crc), tail);
    // Success means only that stdio took the bytes; they may still be buffered, so EncodeInBands
    // flushes after the last chunk.
    return Put(stream, tail, sizeof tail) ? IMG_ERR_NONE : IMG_ERR_FILE_WRITE;
}

}  // namespace imgdll::png
