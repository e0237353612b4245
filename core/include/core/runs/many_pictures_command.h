// The batch and restore runs of the command line when they write many pictures into one folder:
// the plan and the conversion of many_pictures.h, with one line per failure, a progress line on
// a terminal, Ctrl+C as a clean stop and a summary at the end.
#pragma once

#include "core/runs/many_pictures.h"
#include "core/runs/start_options.h"
#include "core/session/program.h"

#include <cstddef>
#include <string>

namespace core {

// True when a batch or restore run (`mode`) writes into a folder: /O names an existing folder
// or ends in a separator, or more than one picture or folder was given (which only a folder /O
// can take; RunManyPictures says so).
bool WritesManyPictures(const StartOptions& options, int mode);

// What the summary line counts.
struct ManyPicturesSummary {
    size_t written = 0;
    size_t skipped = 0;  // not pictures
    size_t failed = 0;   // not read, not written, refused, or inputs that are not there
    size_t renamed = 0;
    size_t notStarted = 0;
    bool interrupted = false;
    double seconds = 0;
};

// The counts of a run of `list` that ended with `counts` after `seconds`.
ManyPicturesSummary SummaryOf(const PictureList& list, const ConversionCounts& counts,
                              bool interrupted, double seconds);

// The line a finished picture prints: why it was not read or not written, or what a written
// output should say besides; empty when there is nothing to say.
std::string PictureReportLine(const Program& program, const PlannedPicture& picture,
                              const PictureReport& report);

// "12 written, 1 skipped, 2 failed, 1 renamed, 3.4 s"; "renamed" only when any, and
// "interrupted, " first with "N not started" after the failures when the run was stopped.
std::string SummaryCounts(const ManyPicturesSummary& summary);
// The summary line of a run: "trimora: " and the counts.
std::string SummaryLine(const std::string& command, const ManyPicturesSummary& summary);

// "trimora: 12/48 pictures, 3.5 per second, 10 s left" after `seconds` of the run.
std::string ProgressLine(const std::string& command, size_t done, size_t total, double seconds);

// Runs the batch or restore run of `options` on each of its pictures into the /O folder, which
// is created (with its parents) when missing. The output type is JPEG, the type a one-picture
// run writes for any /O name but ".webp" and ".avif", and each output is named with ".jpg".
// Prints each failure as the one-picture run does, the progress line when standard error is a
// terminal, and the summary. Exit code: 0 when every picture was written, 1 when any was not
// (or /O names a file while several pictures were given: one line, nothing written), 130 when
// Ctrl+C stopped the run (the pictures in progress are finished, no other one starts).
int RunManyPictures(const Program& program, const StartOptions& options, int mode);

}  // namespace core
