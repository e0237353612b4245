// How every writer makes its file: the encoder writes the whole picture to memory, and only the
// finished bytes go to disk through WriteWholeFile. A file on disk is therefore byte for byte
// what the matching ImgEncode... call returns, and a failed or cancelled encoding never opens
// the target.
#pragma once

#include "codec_io/with_progress.h"
#include "imaging_library.h"
#include "internal_export.h"
#include "library_state.h"
#include "memory_handle.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace imgdll {

// A stdio stream whose bytes collect in memory, for the codec glues that write to a FILE*.
class IMGDLL_INTERNAL MemoryStream {
public:
    MemoryStream();
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Null when the stream could not be made.
    std::FILE* stream() const { return m_stream; }
    // Closes the stream and hands its bytes out as a handle; null with IMG_ERR_NO_MEMORY, or
    // IMG_ERR_FILE_WRITE when a write to the stream failed.
    UniqueHandle Finish();

private:
    std::FILE* m_stream = nullptr;
    char* m_buffer = nullptr;  // open_memstream's, freed with free()
    size_t m_size = 0;
};

// A new handle holding a copy of `bytes`; null with IMG_ERR_NO_MEMORY.
IMGDLL_INTERNAL UniqueHandle HandleOfBytes(std::span<const uint8_t> bytes);

// Runs `encode(std::FILE*, ProgressTicker&)`, which returns an IMG_ERR_ code, between the first
// and the last progress report (`rows` is the ticker's total) into memory. Returns the bytes,
// or null with the failure recorded as the library's last error.
template <typename Encode>
ImgHandle EncodeToMemory(unsigned rows, Encode&& encode) {
    MemoryStream memory;
    if (memory.stream() == nullptr) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    if (const int code = WithProgress(
            rows, [&](ProgressTicker& ticker) { return encode(memory.stream(), ticker); });
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    UniqueHandle bytes = memory.Finish();
    if (!bytes) return nullptr;
    Succeed();
    return bytes.release();
}

// The same for an encoder that collects its bytes itself: `encode(ProgressTicker&, bytes)`
// fills the vector and returns an IMG_ERR_ code; the bytes are handed out as a handle.
template <typename Encode>
ImgHandle EncodeBytesToMemory(unsigned total, Encode&& encode) {
    std::vector<uint8_t> bytes;
    if (const int code =
            WithProgress(total, [&](ProgressTicker& ticker) { return encode(ticker, bytes); });
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    UniqueHandle encoded = HandleOfBytes(bytes);
    if (!encoded) return nullptr;
    Succeed();
    return encoded.release();
}

// Writes an encoding (as an ImgEncode... call returned it, null after a failure) as the whole of
// `file` and frees it. Returns 1, or 0 with the encoder's or the write's failure recorded.
IMGDLL_INTERNAL int WriteEncoded(const char* file, ImgHandle encoded);

}  // namespace imgdll
