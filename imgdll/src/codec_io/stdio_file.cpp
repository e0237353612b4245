/*
 * Opens regular files as owned binary streams and measures what is left to read in a stream. The
 * file type is checked on the open file, not on its path, so the file that was checked is the one
 * that gets read.
 */
#include "codec_io/stdio_file.h"

#include <sys/stat.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace imgdll {

StdioFile OpenForReading(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
#if defined(_WIN32)
    StdioFile file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    struct _stat64 info;
    if (_fstat64(_fileno(file.get()), &info) != 0 || (info.st_mode & _S_IFREG) == 0) return nullptr;
    return file;
#else
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever; it is refused
    // below like every node that is not a regular file (a device could never end).
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    StdioFile file(fdopen(fd, "rb"));
    // A failed fdopen leaves the descriptor open and ours to close; after success the stream owns
    // it.
    if (!file) close(fd);
    return file;
#endif
}

std::optional<uint64_t> BytesLeft(std::FILE* stream) {
#if defined(_WIN32)
    const auto tell = [](std::FILE* f) { return _ftelli64(f); };
    const auto seek = [](std::FILE* f, long long to, int from) { return _fseeki64(f, to, from); };
#else
    const auto tell = [](std::FILE* f) { return ftello(f); };
    const auto seek = [](std::FILE* f, off_t to, int from) { return fseeko(f, to, from); };
#endif
    const auto position = tell(stream);
    if (position < 0 || seek(stream, 0, SEEK_END) != 0) return std::nullopt;
    const auto end = tell(stream);
    // The position is restored before the end is judged. A failed second tell gives -1, which is
    // below any valid position and so also returns nothing.
    if (seek(stream, position, SEEK_SET) != 0 || end < position) return std::nullopt;
    return static_cast<uint64_t>(end - position);
}

}  // namespace imgdll
