#include "trimora_settings.h"

namespace trimora {

void ReadStoredSettings(core::ImageSession& s, platform::SettingsStore& store,
                        const std::string& defaultFolder) {
    s.m_nSaveAs = store.ReadInt("SaveAs", 1);
    s.m_bProgressive = store.ReadInt("Progressive", 0) != 0;
    s.m_nQuality = store.ReadInt("Quality", 85);
    s.m_strInputDir = store.ReadString("InputDir", defaultFolder);
    s.m_strOutputDir = store.ReadString("OutputDir", defaultFolder);
    s.m_bDecimate = store.ReadInt("Decimate", 1) != 0;
    s.m_bPreviewSave = store.ReadInt("PreviewSave", 0) != 0;
    s.keepPictureInformation = store.ReadInt("KeepPictureInformation", 1) != 0;
}

void WriteStoredSettings(const core::ImageSession& s, platform::SettingsStore& store) {
    store.WriteInt("SaveAs", s.m_nSaveAs);
    store.WriteInt("Progressive", s.m_bProgressive ? 1 : 0);
    store.WriteInt("Quality", s.m_nQuality);
    store.WriteString("InputDir", s.m_strInputDir);
    store.WriteString("OutputDir", s.m_strOutputDir);
    store.WriteInt("Decimate", s.m_bDecimate ? 1 : 0);
    store.WriteInt("PreviewSave", s.m_bPreviewSave ? 1 : 0);
    store.WriteInt("KeepPictureInformation", s.keepPictureInformation ? 1 : 0);
    store.Flush();
}

}  // namespace trimora
