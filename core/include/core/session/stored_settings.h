// The values of a session that a program keeps between runs (Trimora's stored settings), as one
// value that the program's settings store reads and writes.
#pragma once

#include "core/session/image_session.h"

#include <string>

namespace core {

// The largest file size limit kept, in KB (4 GiB); a limit is a whole number of KB.
inline constexpr unsigned kLargestFileLimitKB = 4u * 1024 * 1024;

struct StoredSettings {
    int saveAs = kOutputJpeg;
    bool progressive = false;
    int quality = 85;
    std::string inputDir;
    std::string outputDir;
    bool decimate = true;
    bool previewSave = false;
    bool keepPictureInformation = true;
    unsigned maxFileKB = 0;  // the saved file's size limit in KB; 0: none
};

// The session's stored values.
StoredSettings StoredSettingsOf(const ImageSession& session);
// Takes stored values into the session.
void ApplyStoredSettings(ImageSession& session, const StoredSettings& settings);

}  // namespace core
