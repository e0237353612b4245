// A program's main window lives in a module of its own (lib<program>_window_module.so), loaded
// only when a window is to open, so that the program links no GUI library and its unattended
// runs need no display. The module exports one entry that fills the program's services.
#pragma once

#include "platform/message_box.h"

#include <string>

namespace platform {

// Opens the module `fileName` and returns its exported entry `entryName`, keeping the module
// loaded for the rest of the process. Looked for in `installedFolder` relative to the program's
// folder (skipped when null), then the build tree's lib/, then the program's own folder. Null,
// with `error` set, when no candidate opens or the entry is missing.
void* OpenWindowModuleEntry(const std::string& fileName, const char* entryName,
                            const char* installedFolder, std::string& error);

// The services `Services` filled by the module's entry `bool entry(Services*)`, loaded on the
// first call and kept for the life of the process; null with `error` when that failed.
template <typename Services>
const Services* LoadWindowModuleServices(const std::string& fileName, const char* entryName,
                                         const char* installedFolder, std::string& error) {
    static Services services;
    static std::string loadError;
    static const bool loaded = [&] {
        using Entry = bool (*)(Services*);
        void* symbol = OpenWindowModuleEntry(fileName, entryName, installedFolder, loadError);
        if (symbol == nullptr) return false;
        if (!reinterpret_cast<Entry>(symbol)(&services)) {
            loadError = "the window module has no services";
            return false;
        }
        return true;
    }();
    error = loadError;
    return loaded ? &services : nullptr;
}

// Runs the module's main window for `request`, or, when the module could not be loaded, says why
// in a message box captioned `caption` and gives exit code 1.
template <typename Services, typename Request>
int RunModuleWindow(const Services* module, const std::string& error, const char* caption,
                    Request& request) {
    if (module == nullptr) {
        ShowMessageBox(caption, "The main window cannot be loaded: " + error);
        return 1;
    }
    return module->runMainWindow(request);
}

}  // namespace platform

// The installed module folder relative to the program's folder, when the build sets it on the
// program (cmake/KelvaneInstall.cmake). Only the programs' own sources see the definition.
#ifdef KELVANE_MODULE_DIR_FROM_BIN
#define KELVANE_INSTALLED_MODULE_DIR KELVANE_MODULE_DIR_FROM_BIN
#else
#define KELVANE_INSTALLED_MODULE_DIR nullptr
#endif
