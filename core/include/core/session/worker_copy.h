// A copy of a session for long work on another thread while the window keeps the session, and
// the way the work's results come back to it.
#pragma once

#include "core/session/image_session.h"

namespace core {

// Every part that a full-size render, a preview and a save read, with the source's pixels
// borrowed (the session must keep them while the copy is in use) and no view pictures. Work on
// the copy leaves the session as it was.
ImageSession CopyForWorker(const ImageSession& session);

// What of a session other pictures are written with: the program, the output options (type,
// quality, size limit), the output size and zoom, the adjustments and the rotation.
struct PictureSettings {
    const Program* program = &kTrimora;
    OutputOptions options;
    Adjustments adjustments;
    unsigned outputSize = 256;
    int zoom = 100;
};
PictureSettings SettingsForOtherPictures(const ImageSession& session);
// A session without a picture that has `settings`, unattended (batch, no window, no state file),
// into which a picture is then loaded as the batch run loads one.
ImageSession SessionWithSettings(const PictureSettings& settings);

// Brings back into `session` what a save or a preview changed in `worked`, a copy made by
// CopyForWorker: the files (output file and folder, preview bookkeeping), the output type, how
// the last save met the size limit, and a preview's full-size picture.
void TakeBackWork(ImageSession& session, ImageSession&& worked);

}  // namespace core
