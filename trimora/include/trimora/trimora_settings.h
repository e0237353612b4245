// Trimora's stored settings and the session fields they belong to.
#pragma once

#include "core/session/image_session.h"
#include "platform/settings_store.h"

#include <string>

namespace trimora {

// Reads SaveAs, Progressive, Quality, InputDir, OutputDir, Decimate, PreviewSave and
// KeepPictureInformation into the session; an absent value takes its default (the folders
// default to `defaultFolder`, KeepPictureInformation to 1). A number out of its range (SaveAs
// 1..9, Quality 0..100, the switches 0..1) takes its default too, and the corrected value is
// written back at once.
void ReadStoredSettings(core::ImageSession& session, platform::SettingsStore& store,
                        const std::string& defaultFolder);

// Writes the values back in that order and flushes them.
void WriteStoredSettings(const core::ImageSession& session, platform::SettingsStore& store);

}  // namespace trimora
