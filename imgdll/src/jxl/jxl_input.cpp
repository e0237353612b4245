/*
 * Refills the decoder's input from one reused buffer: the decoder keeps a pointer into it, so the
 * input is released before bytes move or the vector grows, then set again.
 */
#include "jxl/jxl_input.h"

#include "imaging_library.h"

#include <algorithm>
#include <cstring>

namespace imgdll::jxl {

int StreamInput::Feed() {
    if (m_held > 0) {
        const size_t unconsumed = std::min(JxlDecoderReleaseInput(m_decoder), m_held);
        std::memmove(m_buffer.data(), m_buffer.data() + m_held - unconsumed, unconsumed);
        m_held = unconsumed;
    }
    if (m_ended) return IMG_ERR_FILE_READ;
    // A decoder that consumed nothing needs a longer run of bytes: the chunk grows with them.
    const size_t chunk = std::max(kFirstChunk << std::min(m_feeds++, kChunkDoublings), m_held);
    if (m_held + chunk > kMostHeld) return IMG_ERR_NO_MEMORY;
    if (m_buffer.size() < m_held + chunk) m_buffer.resize(m_held + chunk);
    const size_t got = std::fread(m_buffer.data() + m_held, 1, chunk, m_stream);
    if (got < chunk) {
        // A short read without a stream error is the end of the file: the bytes at hand still go
        // to the decoder, and a further call fails.
        if (std::ferror(m_stream) != 0) return IMG_ERR_FILE_READ;
        m_ended = true;
    }
    if (got == 0 && m_held == 0) return IMG_ERR_FILE_READ;
    m_held += got;
    m_read += got;
    if (JxlDecoderSetInput(m_decoder, m_buffer.data(), m_held) != JXL_DEC_SUCCESS) {
        return IMG_ERR_FILE_READ;
    }
    if (m_ended) JxlDecoderCloseInput(m_decoder);
    return IMG_ERR_NONE;
}

}  // namespace imgdll::jxl
