// A folder of this user's own for temporary files: made with a fresh, unpredictable name and
// mode 0700 by one call that fails rather than reuse anything already there, so another user
// can neither pre-create it nor plant a link in its place.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Where this user's temporary folders go: $XDG_RUNTIME_DIR when it names a folder of this user
// that no one else may enter, else $TMPDIR when it is an absolute path, else /tmp.
std::string UserTemporaryRoot();

// Makes a new folder `prefix` + six random characters inside `parent`, readable by this user
// only. Returns its path with a trailing separator, or nothing when it cannot be made.
std::optional<std::string> CreatePrivateFolder(const std::string& parent,
                                               const std::string& prefix);

// Removes `folder` when it is empty; anything left inside keeps it. Returns true when it is gone.
bool RemoveEmptyFolder(const std::string& folder);

}  // namespace platform
