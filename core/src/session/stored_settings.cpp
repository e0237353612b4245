/*
 * Copies the settings that are stored between a session and a StoredSettings value, in both
 * directions. A new setting has to be added to both functions, or it is lost on one of the ways.
 */
#include "core/session/stored_settings.h"

namespace core {

StoredSettings StoredSettingsOf(const ImageSession& s) {
    // Filled by position, so the order must follow the member order of StoredSettings.
    return {s.options.m_nSaveAs,      s.options.m_bProgressive,         s.options.m_nQuality,
            s.files.m_strInputDir,    s.files.m_strOutputDir,           s.options.m_bDecimate,
            s.options.m_bPreviewSave, s.options.keepPictureInformation, s.options.maxFileKB};
}

void ApplyStoredSettings(ImageSession& s, const StoredSettings& settings) {
    s.options.m_nSaveAs = settings.saveAs;
    s.options.m_bProgressive = settings.progressive;
    s.options.m_nQuality = settings.quality;
    s.files.m_strInputDir = settings.inputDir;
    s.files.m_strOutputDir = settings.outputDir;
    s.options.m_bDecimate = settings.decimate;
    s.options.m_bPreviewSave = settings.previewSave;
    s.options.keepPictureInformation = settings.keepPictureInformation;
    s.options.maxFileKB = settings.maxFileKB;
}

}  // namespace core
