#include "codec_io/file_bytes.h"

#include "codec_io/stdio_file.h"
#include "imaging_library.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <sys/stat.h>

namespace imgdll {

int ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes) {
    bytes = FileBytes{};
    const StdioFile file = OpenForReading(path);
    if (!file) return IMG_ERR_FILE_OPEN;

    // OpenForReading admits regular files only, whose size is known; a file that grows while it
    // is read is read up to the size it had, one that shrinks up to where it ends.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || status.st_size < 0) return IMG_ERR_FILE_READ;
    const auto file_size = static_cast<unsigned long long>(status.st_size);
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(file_size, max_bytes));
    if (want == 0) return IMG_ERR_NONE;

    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[want]);
    if (!data) return IMG_ERR_NO_MEMORY;
    const size_t got = std::fread(data.get(), 1, want, file.get());
    if (got < want && std::ferror(file.get())) return IMG_ERR_FILE_READ;
    bytes.data_ = std::move(data);
    bytes.size_ = got;
    return IMG_ERR_NONE;
}

}  // namespace imgdll
