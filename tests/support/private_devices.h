// Device nodes a test makes in its own folder, so that no test writes to the system's devices.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

namespace test_support {

// A private "full" device (character device 1:7), which refuses every write with ENOSPC, made
// in `folder`; an empty path when this process may not create device nodes.
inline std::filesystem::path MakeFullDevice(const std::filesystem::path& folder) {
    std::filesystem::path node = folder / "full-device";
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) return {};
    return node;
}

}  // namespace test_support
