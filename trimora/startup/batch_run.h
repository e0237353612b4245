// Trimora's unattended start modes: 3 (batch render of one image, /B) and 4 (restore of a saved
// state, /R). One image is loaded, rendered and saved without any window or display.
#pragma once

#include "core/image_session.h"
#include "core/start_options.h"

namespace trimora {

// Applies the options (with no state file, so no state line is ever written), loads the image
// with the batch run or the restore run and returns the exit code: 0 when the image was loaded
// and its output written, 1 otherwise. A failure shows no message box: one line on standard error
// names the file and says why.
int RunUnattended(core::ImageSession& session, const core::StartOptions& options, int mode);

}  // namespace trimora
