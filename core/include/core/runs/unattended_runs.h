// The two runs without a window: the batch run (/B) and the restore run (/R, the state line).
// Each follows LoadSourceImage on a session marked m_bBatch.
#pragma once

#include "core/errors/error.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"

#include <string>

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

// How one picture of an unattended run ended: written, or the step that failed and why.
struct UnattendedOutcome {
    enum class Failed { Nothing, Reading, Writing };
    Failed failed = Failed::Nothing;
    Error error;
    // What a written output should say besides (the size limit made it smaller); else empty.
    std::string note;
};

// One picture of a batch run (`mode` kStartBatch) or restore run (kStartRestore) on a session
// whose options are applied and whose m_bBatch is set: loads m_strImageFile (reduced where the
// batch run allows it), prepares the run's geometry and writes m_strOutputFile ("fileout.jpg"
// when empty) in `outputType`. Running out of memory anywhere fails the step, never the process.
// Touches nothing but the session, so sessions of their own may convert pictures on several
// threads at once.
UnattendedOutcome ConvertUnattended(ImageSession& session, int mode, int outputType);

// The program's name as its command is typed: its title in lower case ("trimora").
std::string CommandName(const Program& program);

// "<program>: <file>: <what> (<the error's first text>)", the line an unattended run prints
// for a failure; without the parenthesis when `error` is empty.
std::string UnattendedFailureLine(const Program& program, const std::string& file,
                                  const std::string& what, const Error& error);

// Start modes 3 (batch, /B) and 4 (restore, /R) of a program: applies the options (with no state
// file, so no state line is ever written), loads the image unattended, runs the batch or the
// restore run with the session's geometry and returns the exit code: 0 when the image was loaded
// and its output written, 1 otherwise. A failure shows no message box: one line on standard error
// names the program, the file and why, for example
// "trimora: photo.jpg: cannot be read (Bad jpg file)".
int RunUnattended(ImageSession& session, const StartOptions& options, int mode);

}  // namespace core
