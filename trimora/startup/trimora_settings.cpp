/*
 * Moves the user's settings between the session and a key/value store, with core::StoredSettings
 * as the step between them. Reading checks each number against its range and repairs bad ones in
 * the store before the session is filled; writing takes the values from the session and stores
 * them under the same names, so a name changed in one function must change in the other.
 */
#include "trimora/trimora_settings.h"

#include "core/session/stored_settings.h"

#include <optional>

namespace trimora {

namespace {

// A stored number inside [lowest, highest]; anything else (quality 500, type 99) is taken as
// `fallback` and written back so, so the store holds only values the program can use.
int ReadIntInRange(platform::SettingsStore& store, const char* name, int lowest, int highest,
                   int fallback, bool& corrected) {
    const std::optional<int> value = store.ReadInt(name);
    // A missing value gives the fallback but is not written, so a new store stays untouched by
    // reading.
    if (!value) return fallback;
    if (*value >= lowest && *value <= highest) return *value;
    store.WriteInt(name, fallback);
    // Only ever set, never cleared, so one flag gathers the result of all reads: Quality 500
    // becomes 85 and sets it, and a valid MaxFileKB afterwards leaves it set.
    corrected = true;
    return fallback;
}

}  // namespace

void ReadStoredSettings(core::ImageSession& s, platform::SettingsStore& store,
                        const std::string& defaultFolder) {
    bool corrected = false;
    core::StoredSettings v;
    v.saveAs = ReadIntInRange(store, "SaveAs", 1, 9, 1, corrected);
    v.progressive = ReadIntInRange(store, "Progressive", 0, 1, 0, corrected) != 0;
    v.quality = ReadIntInRange(store, "Quality", 0, 100, 85, corrected);
    v.inputDir = store.ReadString("InputDir", defaultFolder);
    v.outputDir = store.ReadString("OutputDir", defaultFolder);
    v.decimate = ReadIntInRange(store, "Decimate", 0, 1, 1, corrected) != 0;
    v.previewSave = ReadIntInRange(store, "PreviewSave", 0, 1, 0, corrected) != 0;
    v.keepPictureInformation =
        ReadIntInRange(store, "KeepPictureInformation", 0, 1, 1, corrected) != 0;
    // The range check runs on the signed value, before the cast: a stored -5 becomes 0 here, where
    // a direct cast would give a huge limit.
    v.maxFileKB = static_cast<unsigned>(ReadIntInRange(
        store, "MaxFileKB", 0, static_cast<int>(core::kLargestFileLimitKB), 0, corrected));
    if (corrected) store.Flush();
    core::ApplyStoredSettings(s, v);
}

void WriteStoredSettings(const core::ImageSession& s, platform::SettingsStore& store) {
    const core::StoredSettings v = core::StoredSettingsOf(s);
    store.WriteInt("SaveAs", v.saveAs);
    // Flags go out as 1 or 0, the only two values the 0 to 1 range accepts on reading.
    store.WriteInt("Progressive", v.progressive ? 1 : 0);
    store.WriteInt("Quality", v.quality);
    store.WriteString("InputDir", v.inputDir);
    store.WriteString("OutputDir", v.outputDir);
    store.WriteInt("Decimate", v.decimate ? 1 : 0);
    store.WriteInt("PreviewSave", v.previewSave ? 1 : 0);
    store.WriteInt("KeepPictureInformation", v.keepPictureInformation ? 1 : 0);
    store.WriteInt("MaxFileKB", static_cast<int>(v.maxFileKB));
    store.Flush();
}

}  // namespace trimora
