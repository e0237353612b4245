// A program's main window lives in a module of its own (lib<program>_window_module.so), loaded
// only when a window is to open, so that the program links no GUI library and its unattended
// runs need no display. The module exports one entry that fills the program's services.
#pragma once

#include <string>

namespace platform {

// The module's entry, or null with `failure` saying why.
struct WindowModuleEntry {
    void* entry = nullptr;
    std::string failure;
};

// Opens the module `fileName` and returns its exported entry `entryName`, keeping the module
// loaded for the rest of the process. Looked for in `installedFolder` relative to the program's
// folder (skipped when null), then the build tree's lib/, then the program's own folder. The
// failure is the first candidate's when none opens, or names the missing entry.
WindowModuleEntry OpenWindowModuleEntry(const std::string& fileName, const char* entryName,
                                        const char* installedFolder);

// A module's services, or null with `failure` saying why. The caller reports the failure.
template <typename Services>
struct WindowModule {
    const Services* services = nullptr;
    std::string failure;
};

// The services `Services` filled by the module's entry `bool entry(Services*)`, loaded on the
// first call and kept, with the outcome, for the life of the process.
template <typename Services>
const WindowModule<Services>& LoadWindowModuleServices(const std::string& fileName,
                                                       const char* entryName,
                                                       const char* installedFolder) {
    static Services services;
    static const WindowModule<Services> loaded = [&] {
        using Entry = bool (*)(Services*);
        const WindowModuleEntry opened =
            OpenWindowModuleEntry(fileName, entryName, installedFolder);
        if (opened.entry == nullptr) return WindowModule<Services>{nullptr, opened.failure};
        if (!reinterpret_cast<Entry>(opened.entry)(&services))
            return WindowModule<Services>{nullptr, "the window module has no services"};
        return WindowModule<Services>{&services, {}};
    }();
    return loaded;
}

}  // namespace platform

// The installed module folder relative to the program's folder, when the build sets it on the
// program (cmake/KelvaneInstall.cmake). Only the programs' own sources see the definition.
#ifdef KELVANE_MODULE_DIR_FROM_BIN
#define KELVANE_INSTALLED_MODULE_DIR KELVANE_MODULE_DIR_FROM_BIN
#else
#define KELVANE_INSTALLED_MODULE_DIR nullptr
#endif
