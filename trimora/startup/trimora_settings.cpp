#include "trimora/trimora_settings.h"

#include <optional>

namespace trimora {

namespace {

// A stored number inside [lowest, highest]; anything else (quality 500, type 99) is taken as
// `fallback` and written back so, so the store holds only values the program can use.
int ReadIntInRange(platform::SettingsStore& store, const char* name, int lowest, int highest,
                   int fallback, bool& corrected) {
    const std::optional<int> value = store.ReadInt(name);
    if (!value) return fallback;
    if (*value >= lowest && *value <= highest) return *value;
    store.WriteInt(name, fallback);
    corrected = true;
    return fallback;
}

}  // namespace

void ReadStoredSettings(core::ImageSession& s, platform::SettingsStore& store,
                        const std::string& defaultFolder) {
    bool corrected = false;
    s.options.m_nSaveAs = ReadIntInRange(store, "SaveAs", 1, 9, 1, corrected);
    s.options.m_bProgressive = ReadIntInRange(store, "Progressive", 0, 1, 0, corrected) != 0;
    s.options.m_nQuality = ReadIntInRange(store, "Quality", 0, 100, 85, corrected);
    s.files.m_strInputDir = store.ReadString("InputDir", defaultFolder);
    s.files.m_strOutputDir = store.ReadString("OutputDir", defaultFolder);
    s.options.m_bDecimate = ReadIntInRange(store, "Decimate", 0, 1, 1, corrected) != 0;
    s.options.m_bPreviewSave = ReadIntInRange(store, "PreviewSave", 0, 1, 0, corrected) != 0;
    s.options.keepPictureInformation =
        ReadIntInRange(store, "KeepPictureInformation", 0, 1, 1, corrected) != 0;
    if (corrected) store.Flush();
}

void WriteStoredSettings(const core::ImageSession& s, platform::SettingsStore& store) {
    store.WriteInt("SaveAs", s.options.m_nSaveAs);
    store.WriteInt("Progressive", s.options.m_bProgressive ? 1 : 0);
    store.WriteInt("Quality", s.options.m_nQuality);
    store.WriteString("InputDir", s.files.m_strInputDir);
    store.WriteString("OutputDir", s.files.m_strOutputDir);
    store.WriteInt("Decimate", s.options.m_bDecimate ? 1 : 0);
    store.WriteInt("PreviewSave", s.options.m_bPreviewSave ? 1 : 0);
    store.WriteInt("KeepPictureInformation", s.options.keepPictureInformation ? 1 : 0);
    store.Flush();
}

}  // namespace trimora
