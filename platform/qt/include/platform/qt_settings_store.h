// Stored settings with QSettings: the native store of the user (the registry key
// Software\<organisation>\<application>\<group> on Windows, a file under the user's
// configuration folder on Linux), or a separate INI profile file in the same folder. Needs no
// QCoreApplication instance.
#pragma once

#include "platform/settings_store.h"

#include <memory>
#include <string>

namespace platform {

struct SettingsLocation {
    std::string organisation;  // "Kelvane"
    std::string application;   // "3DZendrel"
    std::string group;         // "Trimora"
};

// The user's native settings store at `location`.
std::unique_ptr<SettingsStore> OpenNativeSettings(const SettingsLocation& location);

// The INI profile file `fileName` (e.g. "trimora.ini") in the folder of the native store, with
// the same group; the native store is not touched.
std::unique_ptr<SettingsStore> OpenProfileSettings(const SettingsLocation& location,
                                                   const std::string& fileName);

// The file or registry path where the native store of `location` lives.
std::string NativeSettingsPath(const SettingsLocation& location);

// The user's desktop folder, with a trailing separator (the home folder when there is none).
std::string DesktopFolder();

}  // namespace platform
