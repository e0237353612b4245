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

}  // namespace imgdll
