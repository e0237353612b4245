// Loaded under a program with LD_PRELOAD: makes the Nth call of one kind that touches the output
// folder fail with the error that call gives when a disk is full or broken. Environment:
//   KELVANE_FAULT_DIR    absolute path of the output folder; calls elsewhere are not counted
//   KELVANE_FAULT_CALL   open, fwrite, fflush, fsync (of files), fclose, rename, linkat or malloc
//   KELVANE_FAULT_N      which call of that kind fails (1 is the first)
//   KELVANE_FAULT_FIRED  a file created when the fault fired, so a caller knows when N has gone
//                        past the last call
//   KELVANE_FAULT_AFTER  for malloc: counting starts when the process opens this path (its
//                        input), so the walk covers reading, processing and saving
// A call touches the folder when its path lies in it, or its descriptor (or stream) was opened
// there, or the folder is its directory descriptor. Every allocation (malloc, calloc, realloc,
// and so operator new) counts as a malloc.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::array<bool, 4096> g_marked{};
// Folders opened in scope: syncing one after the rename is best effort in the writer (the new
// file is in place whatever it says), so those syncs are not failed.
std::array<bool, 4096> g_folder{};
int g_counted = 0;
bool g_allocations_counted = false;
// Set while the library itself works, so that allocations made by dlsym or getenv inside a hook
// are neither counted nor failed.
thread_local bool g_inside = false;

bool Marked(int fd) { return fd >= 0 && static_cast<size_t>(fd) < g_marked.size() && g_marked[fd]; }
void Mark(int fd, bool on) {
    if (fd >= 0 && static_cast<size_t>(fd) < g_marked.size()) g_marked[fd] = on;
}

bool InFolder(const char* path) {
    const char* folder = std::getenv("KELVANE_FAULT_DIR");
    if (folder == nullptr || path == nullptr) return false;
    const size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == 0);
}

// Counts a call of `kind` in scope; true when it is the one to fail.
bool Fails(const char* kind) {
    if (g_inside) return false;
    g_inside = true;
    struct Leave {
        ~Leave() { g_inside = false; }
    } leave;
    const char* chosen = std::getenv("KELVANE_FAULT_CALL");
    const char* n = std::getenv("KELVANE_FAULT_N");
    if (chosen == nullptr || n == nullptr || std::strcmp(chosen, kind) != 0) return false;
    if (++g_counted != std::atoi(n)) return false;
    if (const char* fired = std::getenv("KELVANE_FAULT_FIRED")) {
        using Open = int (*)(const char*, int, ...);
        static const auto real_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
        const int fd = real_open(fired, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    return true;
}

// A real failed write leaves the stream's error indicator set, which callers test with ferror.
// glibc keeps it in the stream's flags (_IO_ERR_SEEN).
void SetStreamError(FILE* stream) { stream->_flags |= 0x20; }

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool FailsAllocation() {
    if (!g_allocations_counted || !Fails("malloc")) return false;
    errno = ENOMEM;
    return true;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
    if (const char* after = std::getenv("KELVANE_FAULT_AFTER");
        after != nullptr && path != nullptr && std::strcmp(path, after) == 0) {
        g_allocations_counted = true;
    }
    const bool scoped = (path != nullptr && path[0] == '/') ? InFolder(path) : Marked(dirfd);
    if (scoped && Fails("open")) {
        errno = EACCES;
        return -1;
    }
    using Real = int (*)(int, const char*, int, ...);
    static const auto real = Next<Real>("openat");
    const int fd = real(dirfd, path, flags, mode);
    if (scoped) Mark(fd, true);
    if (fd >= 0 && static_cast<size_t>(fd) < g_folder.size()) {
        // O_TMPFILE includes the O_DIRECTORY bit but opens a file.
        g_folder[fd] = scoped && (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE;
    }
    return fd;
}

}  // namespace

// The replacements must be seen by the dynamic linker whatever the build's default visibility.
#pragma GCC visibility push(default)
extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    return OpenAt(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    return OpenAt(dirfd, path, flags, mode);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (Marked(fileno(stream)) && Fails("fwrite")) {
        SetStreamError(stream);
        errno = ENOSPC;
        return 0;
    }
    static const auto real = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return real(data, size, count, stream);
}

int fflush(FILE* stream) {
    if (stream != nullptr && Marked(fileno(stream)) && Fails("fflush")) {
        SetStreamError(stream);
        errno = ENOSPC;
        return EOF;
    }
    static const auto real = Next<int (*)(FILE*)>("fflush");
    return real(stream);
}

int fsync(int fd) {
    const bool folder = fd >= 0 && static_cast<size_t>(fd) < g_folder.size() && g_folder[fd];
    if (Marked(fd) && !folder && Fails("fsync")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Next<int (*)(int)>("fsync");
    return real(fd);
}

int fclose(FILE* stream) {
    static const auto real = Next<int (*)(FILE*)>("fclose");
    const int fd = stream != nullptr ? fileno(stream) : -1;
    const bool scoped = Marked(fd);
    Mark(fd, false);
    const int result = real(stream);
    if (scoped && Fails("fclose")) {
        errno = EIO;
        return EOF;
    }
    return result;
}

int close(int fd) {
    Mark(fd, false);
    static const auto real = Next<int (*)(int)>("close");
    return real(fd);
}

int rename(const char* from, const char* to) {
    if (InFolder(to) && Fails("rename")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if ((to[0] == '/' ? InFolder(to) : Marked(to_dir)) && Fails("rename")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(from_dir, from, to_dir, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if ((to[0] == '/' ? InFolder(to) : Marked(to_dir)) && Fails("linkat")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(from_dir, from, to_dir, to, flags);
}

// glibc's own entry points, reached without dlsym (which allocates itself).
// NOLINTBEGIN(bugprone-reserved-identifier): these are glibc's names.
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
// NOLINTEND(bugprone-reserved-identifier)

void* malloc(size_t size) { return FailsAllocation() ? nullptr : __libc_malloc(size); }
void* calloc(size_t count, size_t size) {
    return FailsAllocation() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    return FailsAllocation() ? nullptr : __libc_realloc(block, size);
}

}  // extern "C"
#pragma GCC visibility pop
