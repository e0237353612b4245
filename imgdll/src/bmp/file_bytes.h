// Reading a whole (bounded) file into memory, for the codecs that parse from bytes: BMP, PCX
// and WMF are small enough that holding the file is simpler and safer than streaming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgdll {

// Reads at most `max_bytes` of the file at `path` into `bytes` (a longer file is read up to
// that limit; the rest can never matter to a picture within IMG_MAX_PIXELS). Returns
// IMG_ERR_NONE, IMG_ERR_FILE_OPEN when the file cannot be opened, IMG_ERR_FILE_READ when
// reading fails, or IMG_ERR_NO_MEMORY.
int ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes);

}  // namespace imgdll
