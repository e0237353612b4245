// Writing one PNG chunk to a stdio stream, for the chunks the writer makes without libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>

namespace imgdll::png {

// The format's byte order for lengths, CRCs and Adler-32.
inline void PutBigEndian(uint32_t value, uint8_t* out) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// The longest chunk data the format allows.
constexpr uint64_t kLargestChunkData = 0x7fffffffu;

// Writes the chunk `type` (four letters) whose data are the pieces' bytes one after another:
// length, type, data and CRC. Returns IMG_ERR_NONE, IMG_ERR_FILE_WRITE, or IMG_ERR_PNG_INTERNAL
// for data longer than the format allows.
int WriteChunk(std::FILE* stream, const char* type,
               std::initializer_list<std::span<const uint8_t>> pieces);

}  // namespace imgdll::png
