#include "codec_io/encoded_picture.h"

#include "codec_io/replacing_file.h"

#include <algorithm>
#include <cstdlib>

namespace imgdll {

MemoryStream::MemoryStream() : m_stream(open_memstream(&m_buffer, &m_size)) {}

MemoryStream::~MemoryStream() {
    if (m_stream != nullptr) std::fclose(m_stream);
    std::free(m_buffer);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream's buffer
}

UniqueHandle MemoryStream::Finish() {
    const bool failed = std::ferror(m_stream) != 0;
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (failed) return UniqueHandle(FailNull<ImgMemory>(IMG_ERR_FILE_WRITE));
    // A close that fails can only have failed to grow the buffer; glibc's close may also lose
    // the buffer (null) when its final reallocation fails, yet report success.
    if (!closed || m_buffer == nullptr) return UniqueHandle(FailNull<ImgMemory>(IMG_ERR_NO_MEMORY));
    return HandleOfBytes({reinterpret_cast<const uint8_t*>(m_buffer), m_size});
}

UniqueHandle HandleOfBytes(std::span<const uint8_t> bytes) {
    UniqueHandle handle(NewHandle(bytes.size()));
    if (handle) std::copy(bytes.begin(), bytes.end(), HandleBytes(handle));
    return handle;
}

int WriteEncoded(const char* file, ImgHandle encoded) {
    const UniqueHandle bytes(encoded);
    if (!bytes) return 0;  // the encoder recorded why
    // Records IMG_ERR_FILE_OPEN or IMG_ERR_FILE_WRITE itself.
    return WriteWholeFile(file, HandleBytes(bytes), bytes->size);
}

}  // namespace imgdll
