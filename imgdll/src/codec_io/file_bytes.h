// Reading a whole (bounded) file as bytes, for the codecs that parse from bytes: BMP, PCX and
// WMF are simpler and safer to parse with every byte at hand than as a stream. On POSIX the file
// is mapped (guarded, see guarded_mapping.h), so its pages are read as the decoder reaches them
// and can be handed back once it has passed them; elsewhere, or when mapping fails, the file is
// copied into one heap block.
#pragma once

#include "codec_io/guarded_mapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace imgdll {

// The bytes of a file: a read-only private mapping of it, or one heap block that is never
// zero-filled first (a picture file can be hundreds of megabytes).
class FileBytes {
public:
    const uint8_t* data() const { return m_mapping ? m_mapping.data() : m_copy.get(); }
    size_t size() const { return m_size; }
    operator std::span<const uint8_t>() const { return {data(), m_size}; }

    // Says that the bytes before `offset` will not be needed again. For a mapping, the whole
    // pages among them are handed back once they add up to a megabyte, so the memory a decoder
    // holds stays small however large the file; reading them again still works (they are read
    // from the file again). Does nothing for a heap copy. Cheap enough to call every row.
    void ReleaseBefore(size_t offset);

    // True when the file was shortened while it was read and the decoder reached bytes it no
    // longer has (they read as zeros): the picture is not the file's, and the read has failed.
    bool CutShort() const { return m_mapping.CutShort(); }

private:
    friend int ReadFileBytes(const char* path, size_t maxBytes, FileBytes& bytes);
    std::unique_ptr<uint8_t[]> m_copy;
    GuardedMapping m_mapping;
    size_t m_size = 0;
    size_t m_released = 0;  // the mapping's pages before this offset are handed back
};

// Reads at most `maxBytes` of the file at `path` into `bytes` (a longer file is read up to
// that limit; the rest can never matter to a picture within IMG_MAX_PIXELS). Returns
// IMG_ERR_NONE, IMG_ERR_FILE_OPEN when the file cannot be opened, IMG_ERR_FILE_READ when
// reading fails, or IMG_ERR_NO_MEMORY.
//
// A mapped file is read as it is while it is decoded, and only up to the size it had when it
// was opened; one that another program shortens meanwhile shows as CutShort().
int ReadFileBytes(const char* path, size_t maxBytes, FileBytes& bytes);

}  // namespace imgdll
