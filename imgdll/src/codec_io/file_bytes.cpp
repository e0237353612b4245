#include "codec_io/file_bytes.h"

#include "codec_io/stdio_file.h"
#include "imaging_library.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <sys/stat.h>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace imgdll {
namespace {

// Pages are handed back in steps of at least this much, so a decoder that reports every row
// makes one system call per megabyte, not one per row.
constexpr size_t kReleaseStep = size_t{1} << 20;

}  // namespace

void FileBytes::ReleaseBefore(size_t offset) {
#if !defined(_WIN32)
    if (!mapping_ || offset < released_ + kReleaseStep) return;
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, size_) / page * page;
    if (end <= released_) return;
    // A private read-only file mapping: the dropped pages are read from the file again if they
    // are touched, never lost.
    if (madvise(mapping_.data() + released_, end - released_, MADV_DONTNEED) == 0) {
        released_ = end;
    }
#else
    static_cast<void>(offset);
#endif
}

int ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes) {
    bytes = FileBytes{};
    const StdioFile file = OpenForReading(path);
    if (!file) return IMG_ERR_FILE_OPEN;

    // OpenForReading admits regular files only, whose size is known; a file that grows while it
    // is read is read up to the size it had, a copied one that shrinks up to where it ends.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || status.st_size < 0) return IMG_ERR_FILE_READ;
    const auto file_size = static_cast<unsigned long long>(status.st_size);
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(file_size, max_bytes));
    if (want == 0) return IMG_ERR_NONE;

#if !defined(_WIN32)
    // The mapping outlives the stream: closing the file does not unmap it.
    if (bytes.mapping_.Map(fileno(file.get()), want, false)) {
        bytes.size_ = want;
        return IMG_ERR_NONE;
    }
#endif

    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[want]);
    if (!data) return IMG_ERR_NO_MEMORY;
    const size_t got = std::fread(data.get(), 1, want, file.get());
    if (got < want && std::ferror(file.get())) return IMG_ERR_FILE_READ;
    bytes.copy_ = std::move(data);
    bytes.size_ = got;
    return IMG_ERR_NONE;
}

}  // namespace imgdll
