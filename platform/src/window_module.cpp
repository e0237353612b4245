#include "platform/window_module.h"

#include "platform/executable_path.h"
#include "platform/shared_library.h"

#include <vector>

namespace platform {

void* OpenWindowModuleEntry(const std::string& fileName, const char* entryName,
                            const char* installedFolder, std::string& error) {
    const std::string folder = ExecutableDirectory();
    std::vector<std::string> candidates;
    if (installedFolder != nullptr)
        candidates.push_back(folder + "/" + installedFolder + "/" + fileName);
    candidates.push_back(folder + "/../lib/" + fileName);
    candidates.push_back(folder + "/" + fileName);

    SharedLibrary module;
    for (const std::string& path : candidates) {
        module = SharedLibrary::Open(path, SymbolScope::Local);
        if (module.IsOpen()) break;
        if (error.empty()) error = module.Error();
    }
    if (!module.IsOpen()) return nullptr;
    void* entry = module.SymbolAddress(entryName);
    // The entry and whatever it hands out point into the module for the rest of the process.
    module.KeepLoadedUntilExit();
    if (entry == nullptr) error = "the window module has no entry " + std::string(entryName);
    return entry;
}

}  // namespace platform
