// The two runs without a window: the batch run (/B) and the restore run (/R, the state line).
// Each follows LoadSourceImage on a session marked m_bBatch.
#pragma once

#include "core/errors/error.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"

namespace core {

// The batch run's geometry: standalone off, pixel averaging on, then the layout's batch step
// (geometry_steps.h).
void PrepareBatchGeometry(ImageSession& session);

// The restore run's geometry: the smooth/sharpen step from m_nBlurPos, standalone off,
// ComputeGeometry(m_nZoom), crop = m_rcRestore.
void PrepareRestoreGeometry(ImageSession& session);

// Each prepares its geometry and saves without a dialog.
Error RunBatch(ImageSession& session);
Error RunRestore(ImageSession& session);

// Start modes 3 (batch, /B) and 4 (restore, /R) of a program: applies the options (with no state
// file, so no state line is ever written), loads the image unattended, runs the batch or the
// restore run with the session's geometry and returns the exit code: 0 when the image was loaded
// and its output written, 1 otherwise. A failure shows no message box: one line on standard error
// names the program, the file and why, for example
// "trimora: photo.jpg: cannot be read (Bad jpg file)".
int RunUnattended(ImageSession& session, const StartOptions& options, int mode);

}  // namespace core
