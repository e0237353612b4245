#include "batch_run.h"

#include "core/error.h"
#include "core/image_loading.h"
#include "core/unattended_runs.h"

namespace trimora {

int RunUnattended(core::ImageSession& session, const core::StartOptions& options, int mode) {
    core::StartOptions unattended = options;
    unattended.stateFile.clear();
    core::ApplyStartOptions(session, unattended);
    session.m_bBatch = true;

    const bool batch = mode == core::kStartBatch;
    const unsigned reduced = batch ? core::BatchReducedLongSide(session) : 0;
    if (const core::Error error = core::LoadSourceImage(session, session.m_strImageFile, reduced)) {
        // An image that cannot be read ends the run quietly; running out of memory is reported.
        if (error.kind() == core::Error::Kind::OutOfMemory)
            core::ReportError(session.applicationTitle, error);
        return 1;
    }
    const core::Error error = batch ? core::RunBatch(session) : core::RunRestore(session);
    core::ReportError(session.applicationTitle, error);
    return error ? 1 : 0;
}

}  // namespace trimora
