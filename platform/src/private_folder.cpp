#include "platform/private_folder.h"

#include "platform/paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A folder owned by this user with no access for group or others (not a link to one).
bool IsPrivateFolderOfUser(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    return status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::string UserTemporaryRoot() {
    if (std::string runtime = Environment("XDG_RUNTIME_DIR");
        !runtime.empty() && runtime.front() == '/' && IsPrivateFolderOfUser(runtime))
        return runtime;
    if (std::string tmp = Environment("TMPDIR"); !tmp.empty() && tmp.front() == '/') return tmp;
    return "/tmp";
}

std::optional<std::string> CreatePrivateFolder(const std::string& parent,
                                               const std::string& prefix) {
    if (parent.empty()) return std::nullopt;
    const std::string pattern = WithTrailingSeparator(parent) + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp creates the folder with mode 0700 and fails when the name exists in any form.
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    return WithTrailingSeparator(std::string(name.data()));
}

bool RemoveEmptyFolder(const std::string& folder) { return ::rmdir(folder.c_str()) == 0; }

}  // namespace platform
