/*
 * Reads file times in whole seconds through Linux's statx, by path or by open descriptor. A
 * successful call may still lack a requested field, so stx_mask is checked before a time is used.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

std::optional<struct statx> StatFile(const std::string& path, unsigned int mask) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), 0, mask, &status) != 0) return std::nullopt;
    return status;
}

}  // namespace

std::optional<int64_t> FileModificationTime(const std::string& path) {
    const auto status = StatFile(path, STATX_MTIME);
    if (!status || (status->stx_mask & STATX_MTIME) == 0) return std::nullopt;
    return status->stx_mtime.tv_sec;
}

std::optional<int64_t> FileCreationTime(const std::string& path) {
    // The modification time is requested too, as the substitute where the file system records no
    // creation time.
    const auto status = StatFile(path, STATX_BTIME | STATX_MTIME);
    if (!status) return std::nullopt;
    if ((status->stx_mask & STATX_BTIME) != 0) return status->stx_btime.tv_sec;
    if ((status->stx_mask & STATX_MTIME) != 0) return status->stx_mtime.tv_sec;
    return std::nullopt;
}

std::optional<int64_t> OpenFileBirthOrChangeTime(int fd) {
    struct statx status {};
    // AT_EMPTY_PATH makes the call describe fd itself, so a rename of the file doesn't matter.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME, &status) != 0)
        return std::nullopt;
    if ((status.stx_mask & STATX_BTIME) != 0) return status.stx_btime.tv_sec;
    if ((status.stx_mask & STATX_CTIME) != 0) return status.stx_ctime.tv_sec;
    return std::nullopt;
}

}  // namespace platform
