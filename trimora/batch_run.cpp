/*
 * Runs one job without a window: it applies the start options, then loads the session's image file
 * and turns the outcome into a process exit code.
 */
#include "batch_run.h"

#include "core/image_loading.h"
#include "core/window_operations.h"

namespace trimora {

int RunUnattended(core::ImageSession& session, const core::StartOptions& options, int mode) {
    core::StartOptions unattended = options;
    // Cleared on a copy, so the caller's options keep their state file.
    unattended.stateFile.clear();
    core::ApplyStartOptions(session, unattended);

    core::WindowlessOperations window(session);
    const bool loaded = core::LoadSourceImage(session, window, session.m_strImageFile,
                                              mode == core::kStartBatch,
                                              mode == core::kStartRestore);
    // Loading alone is not enough; the run must also have saved.
    return loaded && window.LastRunSaved() ? 0 : 1;
}

}  // namespace trimora
