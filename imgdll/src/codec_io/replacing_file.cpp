#include "codec_io/replacing_file.h"

#include "library_state.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imgdll {
namespace {

std::atomic<bool> g_namedOnly{false};

// A short hidden name, so that any name the file system accepts for the target can still be
// written: ".kv" and six characters from the process, a counter and the clock.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long mixed = ticks ^ (static_cast<unsigned long long>(getpid()) << 20) ^
                               (static_cast<unsigned long long>(counter++) * 0x9E3779B97F4A7C15ull);
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".kv";
    for (int i = 0; i < 6; ++i) {
        name += kDigits[mixed % 36];
        mixed /= 36;
    }
    return name;
}

// Where a chain of symbolic links that ends nowhere leads, so that writing creates the file the
// last link names instead of replacing the link; empty when the chain loops.
std::string FollowDanglingLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return {};
        link.resize(static_cast<size_t>(length));
        if (link.front() == '/') {
            path = link;
        } else {
            path = (std::filesystem::path(path).parent_path() / link).string();
        }
    }
    return {};
}

constexpr int kRetries = 100;

// The name under which an open descriptor of this process can be linked into a folder.
std::string SelfDescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

void ReplacingFile::UseNamedTemporaryOnly(bool namedOnly) { g_namedOnly = namedOnly; }

ReplacingFile::ReplacingFile(const char* target) {
    if (target == nullptr || target[0] == '\0') return;
    struct stat info {};
    if (stat(target, &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        if (!S_ISREG(info.st_mode)) {
            OpenInPlace(target, S_ISFIFO(info.st_mode));
            return;
        }
        // Replace the file itself, wherever links lead, so the links stay.
        char* real = realpath(target, nullptr);
        if (real == nullptr) return;
        const std::string resolved(real);
        std::free(real);
        OpenReplacement(resolved, &info);
        return;
    }
    if (errno != ENOENT) return;
    const std::string path = FollowDanglingLinks(target);
    if (!path.empty()) OpenReplacement(path, nullptr);
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::OpenInPlace(const char* path, bool fifo) {
    m_inPlace = true;
    if (fifo) {
        // A reader that goes away makes writes fail with EPIPE instead of ending the process.
        sigset_t pipeOnly;
        sigset_t previous;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_sigpipeWasPending = sigismember(&pending, SIGPIPE) == 1;
        if (pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous) == 0) {
            m_sigpipeBlocked = sigismember(&previous, SIGPIPE) == 0;
        }
    }
    // Without O_CREAT or O_TRUNC the node stays what it is; O_NONBLOCK makes a FIFO without a
    // reader fail (ENXIO) instead of waiting forever, and is cleared once open.
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return false;
    }
    m_stream = fdopen(fd, "wb");
    if (m_stream == nullptr) close(fd);
    return m_stream != nullptr;
}

bool ReplacingFile::OpenReplacement(const std::string& path, const void* oldInfo) {
    const std::filesystem::path target(path);
    m_baseName = target.filename().string();
    if (m_baseName.empty()) return false;
    std::string folder = target.parent_path().string();
    if (folder.empty()) folder = ".";
    m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) return false;

    // Mode 0666 as the umask allows, as any newly created file; an old file's bits replace it.
    int fd = -1;
#if defined(O_TMPFILE)
    if (!g_namedOnly) {
        fd = openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // The unnamed file is named through /proc/self/fd; where /proc is not mounted (chroots,
        // build sandboxes) it could never be named, so the named temporary file is used instead.
        if (fd >= 0 && access(SelfDescriptorPath(fd).c_str(), F_OK) != 0) {
            close(fd);
            fd = -1;
        }
        m_unnamed = fd >= 0;
    }
#endif
    for (int attempt = 0; fd < 0 && attempt < kRetries; ++attempt) {
        const std::string name = TemporaryName();
        if (!m_pending.Register(m_folder, name.c_str())) return false;
        fd = openat(m_folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_temporary = name;
            break;
        }
        m_pending.Forget();
        if (errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    if (oldInfo != nullptr) {
        const auto& old = *static_cast<const struct stat*>(oldInfo);
        // Only a privileged process may give a file away; a group may be kept by its members.
        if (old.st_uid != geteuid()) {
            (void)fchown(fd, old.st_uid, old.st_gid);
        } else if (old.st_gid != getegid()) {
            (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            close(fd);
            return false;
        }
    }
    m_stream = fdopen(fd, "wb");
    if (m_stream == nullptr) close(fd);
    return m_stream != nullptr;
}

bool ReplacingFile::NameTemporary() {
    const std::string self = SelfDescriptorPath(fileno(m_stream));
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        const std::string name = TemporaryName();
        if (!m_pending.Register(m_folder, name.c_str())) return false;
        if (linkat(AT_FDCWD, self.c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = name;
            m_unnamed = false;
            return true;
        }
        m_pending.Forget();
        if (errno != EEXIST) return false;
    }
    return false;
}

bool ReplacingFile::Commit() {
    if (m_stream == nullptr) return false;
    bool ok = std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0;
    // Devices and FIFOs have nothing to sync.
    if (ok && fsync(fileno(m_stream)) != 0 && !(m_inPlace && (errno == EINVAL || errno == EROFS))) {
        ok = false;
    }
    // The unnamed file is named and renamed back to back while it is still open, so a process
    // killed outright (SIGKILL, which no handler sees) can leave its temporary name only between
    // these two system calls, holding the complete, synced contents.
    if (ok && !m_inPlace) {
        ok = (!m_unnamed || NameTemporary()) &&
             renameat(m_folder, m_temporary.c_str(), m_folder, m_baseName.c_str()) == 0;
        if (ok) {
            m_temporary.clear();
            m_pending.Forget();
        }
    }
    // A replacement is synced and in place by now; only a device or FIFO still needs the close
    // to succeed.
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!ok || (m_inPlace && !closed)) {
        Discard();
        return false;
    }
    // Makes the new name durable. Best effort: the file is in place whatever this says, and
    // some file systems cannot sync a folder.
    if (!m_inPlace) (void)fsync(m_folder);
    Discard();
    return true;
}

void ReplacingFile::Discard() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        unlinkat(m_folder, m_temporary.c_str(), 0);
        m_temporary.clear();
    }
    m_pending.Forget();
    if (m_folder >= 0) {
        close(m_folder);
        m_folder = -1;
    }
    if (m_sigpipeBlocked) {
        // Takes back a SIGPIPE our own writes raised, then lets the signal through again.
        sigset_t pending;
        sigpending(&pending);
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        if (!m_sigpipeWasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec noWait{};
            sigtimedwait(&pipeOnly, nullptr, &noWait);
        }
        pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
        m_sigpipeBlocked = false;
    }
}

int WriteWholeFile(const char* target, const void* data, size_t size) {
    ReplacingFile output(target);
    if (output.stream() == nullptr) return Fail(IMG_ERR_FILE_OPEN);
    if (size != 0 && std::fwrite(data, 1, size, output.stream()) != size) {
        return Fail(IMG_ERR_FILE_WRITE);
    }
    if (!output.Commit()) return Fail(IMG_ERR_FILE_WRITE);
    return Succeed();
}

}  // namespace imgdll

extern "C" int ImgWriteFile(const char* file, const void* data, size_t size) {
    if (file == nullptr || (data == nullptr && size != 0)) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    return imgdll::WriteWholeFile(file, data, size);
}
