/*
 * Loads a file, up to a caller-set limit, into a vector through stdio. The vector grows ahead of
 * each read and is trimmed afterwards; every failure leaves it empty.
 */
#include "bmp/file_bytes.h"

#include "codec_io/stdio_file.h"
#include "imaging_library.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace imgdll {
int ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const StdioFile file = OpenForReading(path);
    if (!file) return IMG_ERR_FILE_OPEN;

    // Grow in chunks rather than trusting a size query: pipes and special files report none.
    constexpr size_t kChunk = size_t{1} << 20;
    size_t used = 0;
    try {
        while (used < max_bytes) {
            // Cannot wrap, since used < max_bytes here; a 2.5 MiB limit gives requests of 1, 1 and
            // 0.5 MiB.
            const size_t want = std::min(kChunk, max_bytes - used);
            bytes.resize(used + want);
            const size_t got = std::fread(bytes.data() + used, 1, want, file.get());
            used += got;
            // A short count means end of file or an error; only ferror tells them apart.
            if (got < want) {
                if (std::ferror(file.get())) {
                    bytes.clear();
                    return IMG_ERR_FILE_READ;
                }
                break;
            }
        }
        // Drops the last chunk's unfilled tail; an empty file ends as zero bytes and success.
        bytes.resize(used);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        // clear() keeps the capacity, so this asks for the memory back.
        bytes.shrink_to_fit();
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll
