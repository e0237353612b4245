// Feeds a JPEG XL file to libjxl from a C stream a chunk at a time (up to a megabyte), so the
// reader never holds the whole file: what the decoder has not consumed is kept and the next chunk
// appended to it.
#pragma once

#include <jxl/decode.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace imgdll::jxl {

class StreamInput {
public:
    StreamInput(std::FILE* stream, JxlDecoder* decoder) : m_stream(stream), m_decoder(decoder) {}

    // Answers JXL_DEC_NEED_MORE_INPUT: keeps the unconsumed bytes, appends the next chunk and
    // hands the lot to the decoder. Returns IMG_ERR_NONE, IMG_ERR_FILE_READ when the file has
    // ended (it is truncated) or cannot be read, or IMG_ERR_NO_MEMORY when the decoder keeps
    // asking for more without consuming past kMostHeld bytes.
    int Feed();

    // Bytes read from the stream so far.
    uint64_t bytes_read() const { return m_read; }

private:
    // The first chunk is small (most headers, small files whole), later ones grow to a megabyte.
    static constexpr size_t kFirstChunk = size_t{1} << 16;
    static constexpr unsigned kChunkDoublings = 4;
    // No section of a picture within the pixel cap comes near this.
    static constexpr size_t kMostHeld = size_t{1} << 30;

    std::FILE* m_stream;
    JxlDecoder* m_decoder;
    std::vector<uint8_t> m_buffer;
    size_t m_held = 0;
    uint64_t m_read = 0;
    unsigned m_feeds = 0;
    bool m_ended = false;
};

}  // namespace imgdll::jxl
