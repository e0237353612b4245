// Reading a whole (bounded) file into memory, for the codecs that parse from bytes: BMP, PCX
// and WMF are small enough that holding the file is simpler and safer than streaming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace imgdll {

// The bytes of a file, in one block that is never zero-filled first (a picture file can be
// hundreds of megabytes).
class FileBytes {
public:
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    operator std::span<const uint8_t>() const { return {data_.get(), size_}; }

private:
    friend int ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes);
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

// Reads at most `max_bytes` of the file at `path` into `bytes` (a longer file is read up to
// that limit; the rest can never matter to a picture within IMG_MAX_PIXELS). Returns
// IMG_ERR_NONE, IMG_ERR_FILE_OPEN when the file cannot be opened, IMG_ERR_FILE_READ when
// reading fails, or IMG_ERR_NO_MEMORY.
int ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes);

}  // namespace imgdll
