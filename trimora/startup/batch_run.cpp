/*
 * Runs one image through load, render and save in sequence, and stops at the first failure with
 * one line on standard error.
 */
#include "batch_run.h"

#include "core/error.h"
#include "core/image_loading.h"
#include "core/unattended_runs.h"

#include <cstdio>

namespace trimora {
namespace {

void SayWhy(const std::string& file, const char* what, const core::Error& error) {
    const std::string line = core::UnattendedFailureLine("trimora", file, what, error);
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int RunUnattended(core::ImageSession& session, const core::StartOptions& options, int mode) {
    core::StartOptions unattended = options;
    // Cleared on a copy, so the caller's options keep their path.
    unattended.stateFile.clear();
    core::ApplyStartOptions(session, unattended);
    session.m_bBatch = true;

    const bool batch = mode == core::kStartBatch;
    // Needs the options applied above, because it reads the session; a restore passes 0 instead.
    const unsigned reduced = batch ? core::BatchReducedLongSide(session) : 0;
    if (const core::Error error = core::LoadSourceImage(session, session.m_strImageFile, reduced)) {
        SayWhy(session.m_strImageFile, "cannot be read", error);
        return 1;
    }
    // Every mode other than kStartBatch takes the restore branch.
    if (const core::Error error = batch ? core::RunBatch(session) : core::RunRestore(session)) {
        SayWhy(session.m_strOutputFile, "cannot be written", error);
        return 1;
    }
    return 0;
}

}  // namespace trimora
