// The library's progress reports, passed to the window's ShowProgress.
#pragma once

#include "core/image_session.h"
#include "core/window_operations.h"

namespace core {

// Registers the library's progress callback for this thread, forwarding to `window` (null
// removes it). The callback computes done / total x 100, truncated, and always continues.
void InstallProgressCallback(WindowOperations* window);

// done / total x 100 in floating point, truncated; 0 when total is 0.
int ProgressPercent(unsigned done, unsigned total);

// The percentage from which ShowProgress hides the progress bar: 98 when both target sides are
// at least 155, else 90.
int ProgressHideThreshold(const ImageSession& session);

}  // namespace core
