/*
 * Looks for a shared library in fixed places relative to the program's own folder and resolves one
 * named entry in the first that opens. A failure comes back as text beside a null entry.
 */
#include "platform/window_module.h"

#include "platform/executable_path.h"
#include "platform/shared_library.h"

#include <vector>

namespace platform {

WindowModuleEntry OpenWindowModuleEntry(const std::string& fileName, const char* entryName,
                                        const char* installedFolder) {
    const std::string folder = ExecutableDirectory();
    std::vector<std::string> candidates;
    if (installedFolder != nullptr)
        candidates.push_back(folder + "/" + installedFolder + "/" + fileName);
    candidates.push_back(folder + "/../lib/" + fileName);
    candidates.push_back(folder + "/" + fileName);

    WindowModuleEntry result;
    SharedLibrary module;
    for (const std::string& path : candidates) {
        module = SharedLibrary::Open(path, SymbolScope::Local);
        if (module.IsOpen()) break;
        // The first error text is kept, so a failed search reports the preferred place, not the
        // last fallback.
        if (result.failure.empty()) result.failure = module.Error();
    }
    if (!module.IsOpen()) return result;
    result.entry = module.SymbolAddress(entryName);
    // The entry and whatever it hands out point into the module for the rest of the process.
    module.KeepLoadedUntilExit();
    // A found entry clears the error that an earlier candidate may have left in failure.
    result.failure = result.entry == nullptr
                         ? "the window module has no entry " + std::string(entryName)
                         : std::string();
    return result;
}

}  // namespace platform
