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
    if (!m_mapping || offset < m_released + kReleaseStep) return;
    static const auto kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, m_size) / kPage * kPage;
    if (end <= m_released) return;
    // A private read-only file mapping: the dropped pages are read from the file again if they
    // are touched, never lost.
    if (madvise(m_mapping.data() + m_released, end - m_released, MADV_DONTNEED) == 0) {
        m_released = end;
    }
#else
    static_cast<void>(offset);
#endif
}

int ReadFileBytes(const char* path, size_t maxBytes, FileBytes& bytes) {
    bytes = FileBytes{};
    const StdioFile file = OpenForReading(path);
    if (!file) return IMG_ERR_FILE_OPEN;

    // OpenForReading admits regular files only, whose size is known; a file that grows while it
    // is read is read up to the size it had, a copied one that shrinks up to where it ends.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || status.st_size < 0) return IMG_ERR_FILE_READ;
    const auto fileSize = static_cast<unsigned long long>(status.st_size);
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(fileSize, maxBytes));
    if (want == 0) return IMG_ERR_NONE;

#if !defined(_WIN32)
    // The mapping outlives the stream: closing the file does not unmap it.
    if (bytes.m_mapping.Map(fileno(file.get()), want, false)) {
        bytes.m_size = want;
        return IMG_ERR_NONE;
    }
#endif

    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[want]);
    if (!data) return IMG_ERR_NO_MEMORY;
    const size_t got = std::fread(data.get(), 1, want, file.get());
    if (got < want && std::ferror(file.get())) return IMG_ERR_FILE_READ;
    bytes.m_copy = std::move(data);
    bytes.m_size = got;
    return IMG_ERR_NONE;
}

}  // namespace imgdll
