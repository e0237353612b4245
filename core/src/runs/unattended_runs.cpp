/*
 * Converts one picture without a window, either as a batch run or as a restore of a given crop.
 * RunUnattended applies the start options, marks the session as batch and picks the output type
 * from the file name, then ConvertUnattended loads, prepares the geometry and saves. The outcome
 * names the stage that failed, which RunUnattended turns into a line on stderr and a return value.
 * RunBatch and RunRestore share the same preparation but do no loading, and they save through
 * SaveOutput.
 */
#include "core/runs/unattended_runs.h"

#include "core/errors/error_texts.h"
#include "core/files/file_types.h"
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

// Runs one step of an unattended run; an allocation that fails anywhere in it (a std::string, a
// vector) fails the step like the library's own "out of memory" does, rather than ending the
// process.
template <typename Step>
Error OutOfMemoryAsError(Step step) {
    // Only std::bad_alloc is turned into an Error; other exceptions still leave the function.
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
    // Setting the position to its own value derives the smooth and sharpen switches and amounts
    // from it: a position of 7 gives smoothing at 30.
    SetBlurPosition(s, s.adjustments.m_nBlurPos);
    s.mode.m_bStandalone = false;
    RunGeometryStep(s, GeometryStep::Compute);
    // Assigned after the compute step, so that the save uses the restore rectangle whatever crop
    // that step left behind.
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

std::string CommandName(const Program& program) {
    std::string name;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (const char* c = program.title; *c != '\0'; ++c)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

std::string UnattendedFailureLine(const Program& program, const std::string& file,
                                  const std::string& what, const Error& error) {
    std::string line = CommandName(program);
    line.append(": ").append(file).append(": ").append(what);
    // Only the first recorded failure is shown; testing the error first keeps front() from being
    // called when there is none.
    if (error) line.append(" (").append(FailureText(error.failures().front())).append(")");
    return line;
}

UnattendedOutcome ConvertUnattended(ImageSession& s, int mode, int outputType) {
    using Failed = UnattendedOutcome::Failed;
    const bool batch = mode == kStartBatch;
    // Only a batch run asks for a reduced load; a restore passes 0.
    const unsigned reduced = batch ? BatchReducedLongSide(s.program->layout, s.geometry) : 0;
    if (Error error =
            OutOfMemoryAsError([&] { return LoadSourceImage(s, s.files.m_strImageFile, reduced); }))
        return {Failed::Reading, std::move(error), {}};
    // Preparation and saving share one guard, so running out of memory in either is reported as a
    // failure to write.
    if (Error error = OutOfMemoryAsError([&] {
            if (batch) {
                PrepareBatchGeometry(s);
            } else {
                PrepareRestoreGeometry(s);
            }
            return SaveOutputOfType(s, outputType);
        }))
        return {Failed::Writing, std::move(error), {}};
    return {Failed::Nothing, {}, ShrunkOutputText(s)};
}

int RunUnattended(ImageSession& s, const StartOptions& options, int mode) {
    // Works on a copy, because the caller's options are const and the state file name is dropped
    // for this run.
    StartOptions unattended = options;
    unattended.stateFile.clear();
    ApplyStartOptions(s, unattended);
    // Set after the start options are applied, so that it holds whatever they put there.
    s.mode.m_bBatch = true;

    // The type the file's name asks for, as every save without a dialog writes.
    const int type = OutputTypeForName(s.files.m_strOutputFile);
    const UnattendedOutcome outcome = ConvertUnattended(s, mode, type);
    const Program& program = *s.program;
    switch (outcome.failed) {
        case UnattendedOutcome::Failed::Reading:
            std::fprintf(stderr, "%s\n",
                         UnattendedFailureLine(program, s.files.m_strImageFile, "cannot be read",
                                               outcome.error)
                             .c_str());
            return 1;
        case UnattendedOutcome::Failed::Writing:
            std::fprintf(stderr, "%s\n",
                         UnattendedFailureLine(program, s.files.m_strOutputFile,
                                               "cannot be written", outcome.error)
                             .c_str());
            return 1;
        case UnattendedOutcome::Failed::Nothing: break;
    }
    // A note does not count as a failure: it goes to stderr and the run still returns 0.
    if (!outcome.note.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", CommandName(program).c_str(),
                     s.files.m_strOutputFile.c_str(), outcome.note.c_str());
    }
    return 0;
}

}  // namespace core
