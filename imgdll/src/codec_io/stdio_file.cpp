#include "codec_io/stdio_file.h"

#include <sys/stat.h>

namespace imgdll {

StdioFile OpenForReading(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    StdioFile file(std::fopen(path, "rb"));
    if (!file) return nullptr;
#if defined(_WIN32)
    struct _stat64 info;
    if (_fstat64(_fileno(file.get()), &info) != 0 || (info.st_mode & _S_IFREG) == 0) return nullptr;
#else
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
#endif
    return file;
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
    if (seek(stream, position, SEEK_SET) != 0 || end < position) return std::nullopt;
    return static_cast<uint64_t>(end - position);
}

}  // namespace imgdll
