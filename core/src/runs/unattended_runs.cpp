#include "core/runs/unattended_runs.h"

#include "core/errors/error_texts.h"
#include "core/files/image_loading.h"
#include "core/files/saving.h"
#include "core/geometry/geometry_steps.h"
#include "core/session/adjustments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string>

namespace core {
namespace {

// One line on standard error, "<program>: <file>: <what> (<the error's first text>)"; the
// program is the session's title in lower case, as the command is typed.
std::string LowerCaseTitle(const ImageSession& s) {
    std::string title;
    for (const char c : s.Title())
        title += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return title;
}

void SayWhyUnattendedRunFailed(const ImageSession& s, const std::string& file, const char* what,
                               const Error& error) {
    std::string line = LowerCaseTitle(s);
    line.append(": ").append(file).append(": ").append(what);
    if (error) line.append(" (").append(FailureText(error.failures().front())).append(")");
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Runs one step of an unattended run; an allocation that fails anywhere in it (a std::string, a
// vector) fails the step like the library's own "out of memory" does, rather than ending the
// process.
template <typename Step>
Error OutOfMemoryAsError(Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory();
    }
}

}  // namespace

void PrepareBatchGeometry(ImageSession& s) {
    s.mode.m_bStandalone = false;
    s.options.m_bDecimate = true;
    RunGeometryStep(s, GeometryStep::Batch);
}

void PrepareRestoreGeometry(ImageSession& s) {
    SetBlurPosition(s, s.adjustments.m_nBlurPos);
    s.mode.m_bStandalone = false;
    RunGeometryStep(s, GeometryStep::Compute);
    s.geometry.m_rcCrop = s.geometry.m_rcRestore;
}

Error RunBatch(ImageSession& s) {
    PrepareBatchGeometry(s);
    return SaveOutput(s);
}

Error RunRestore(ImageSession& s) {
    PrepareRestoreGeometry(s);
    return SaveOutput(s);
}

int RunUnattended(ImageSession& s, const StartOptions& options, int mode) {
    StartOptions unattended = options;
    unattended.stateFile.clear();
    ApplyStartOptions(s, unattended);
    s.mode.m_bBatch = true;

    const bool batch = mode == kStartBatch;
    const unsigned reduced = batch ? BatchReducedLongSide(s.program->layout, s.geometry) : 0;
    if (const Error error = OutOfMemoryAsError(
            [&] { return LoadSourceImage(s, s.files.m_strImageFile, reduced); })) {
        SayWhyUnattendedRunFailed(s, s.files.m_strImageFile, "cannot be read", error);
        return 1;
    }
    if (const Error error =
            OutOfMemoryAsError([&] { return batch ? RunBatch(s) : RunRestore(s); })) {
        SayWhyUnattendedRunFailed(s, s.files.m_strOutputFile, "cannot be written", error);
        return 1;
    }
    if (const std::string shrunk = ShrunkOutputText(s); !shrunk.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", LowerCaseTitle(s).c_str(),
                     s.files.m_strOutputFile.c_str(), shrunk.c_str());
    }
    return 0;
}

}  // namespace core
