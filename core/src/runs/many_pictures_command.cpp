/*
 * Carries out a command line that writes many pictures, and turns the outcome into lines on
 * standard error and an exit code. RunManyPictures plans the whole list, creates the output
 * folder, prints the listing problems and then converts. Meanwhile an interrupt watch requests the
 * stop on Ctrl+C and redraws the progress line. The converting threads and the watch share one
 * RunReporter, whose mutex keeps their output apart. The functions that build the lines print
 * nothing themselves.
 */
#include "core/runs/many_pictures_command.h"

#include "core/files/file_types.h"
#include "core/runs/many_pictures.h"
#include "core/runs/unattended_runs.h"
#include "platform/interrupt_watch.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <system_error>

namespace core {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn and Ctrl+C looked for.
constexpr std::chrono::milliseconds kProgressPeriod{250};
// The exit code of a run that Ctrl+C stopped, as a shell reports a process that SIGINT ended.
constexpr int kInterruptedExitCode = 130;

// /O as a folder: it ends in a separator (and may not exist yet) or names an existing folder.
bool NamesAFolder(const std::string& output) {
    // An empty path has no file name either and would pass the next test as a folder.
    if (output.empty()) return false;
    const fs::path path(output);
    if (!path.has_filename()) return true;
    std::error_code error;
    return fs::is_directory(path, error);
}

// The steady clock keeps the result right when the system time is changed during the run.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Everything the run prints goes through here, one line at a time: a failure line clears the
// progress line first, which the next tick draws again.
class RunReporter {
public:
    RunReporter(std::string command, size_t total, bool terminal)
        : m_command(std::move(command)),
          m_total(total),
          m_terminal(terminal),
          m_start(Clock::now()) {}

    // Counts failed pictures as well as written ones; an empty line means there is nothing to
    // print, but the picture still counts.
    void PictureDone(const std::string& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_done;
        if (!line.empty()) PrintLine(line);
    }

    // Takes no lock, because PictureDone and Finish call it while holding the mutex, which cannot
    // be locked twice. Call it directly only while no other thread uses the reporter.
    void PrintLine(const std::string& line) {
        if (m_progressShown) std::fputs("\r\x1b[K", stderr);
        m_progressShown = false;
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    void Redraw() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_terminal) return;
        const std::string line = ProgressLine(m_command, m_done, m_total, SecondsSince(m_start));
        // The line has no newline, so the next one overwrites it; the erase at the end removes
        // what is left of a longer predecessor, and the flush makes it appear at once.
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
        m_progressShown = true;
    }

    void Finish(const std::string& summary) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        PrintLine(summary);
    }

    // Needs no lock, as the start time does not change after construction.
    double Seconds() const { return SecondsSince(m_start); }

private:
    std::mutex m_mutex;
    std::string m_command;
    size_t m_total;
    size_t m_done = 0;
    bool m_terminal;
    bool m_progressShown = false;
    Clock::time_point m_start;
};

}  // namespace

// Several pictures with a single file as output also give true; RunManyPictures then refuses them
// with a message.
bool WritesManyPictures(const StartOptions& options, int mode) {
    if (mode != kStartBatch && mode != kStartRestore) return false;
    return options.imageFiles.size() > 1 || NamesAFolder(options.outputFile);
}

ManyPicturesSummary SummaryOf(const PictureList& list, const ConversionCounts& counts,
                              bool interrupted, double seconds) {
    ManyPicturesSummary summary;
    summary.written = counts.written;
    summary.skipped = list.skipped;
    // Listing problems count as failures: 2 failed conversions and 1 missing input give 3.
    summary.failed = counts.failed + list.problems.size();
    summary.renamed = counts.renamed;
    summary.notStarted = counts.notStarted;
    summary.interrupted = interrupted;
    summary.seconds = seconds;
    return summary;
}

// Names the source when reading failed and the output when writing failed. A picture written
// without a note gives an empty line, which the reporter does not print.
std::string PictureReportLine(const Program& program, const PlannedPicture& picture,
                              const PictureReport& report) {
    switch (report.result) {
        case PictureReport::Result::NotRead:
            return UnattendedFailureLine(program, picture.source.string(), "cannot be read",
                                         report.error);
        case PictureReport::Result::NotWritten:
            return UnattendedFailureLine(program, picture.output.string(), "cannot be written",
                                         report.error);
        case PictureReport::Result::Written:
            if (report.note.empty()) return {};
            return CommandName(program) + ": " + picture.output.string() + ": " + report.note;
    }
    return {};
}

// An interrupted run may read "interrupted, 5 written, 0 skipped, 1 failed, 4 not started, 2.0 s";
// renamed pictures are mentioned only when there are some.
std::string SummaryCounts(const ManyPicturesSummary& s) {
    std::string line;
    if (s.interrupted) line += "interrupted, ";
    line += std::to_string(s.written) + " written, " + std::to_string(s.skipped) + " skipped, " +
            std::to_string(s.failed) + " failed";
    if (s.renamed > 0) line += ", " + std::to_string(s.renamed) + " renamed";
    if (s.interrupted) line += ", " + std::to_string(s.notStarted) + " not started";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.1f s", s.seconds);
    return line + seconds;
}

std::string SummaryLine(const std::string& command, const ManyPicturesSummary& s) {
    return command + ": " + SummaryCounts(s);
}

std::string ProgressLine(const std::string& command, size_t done, size_t total, double seconds) {
    std::string line =
        command + ": " + std::to_string(done) + "/" + std::to_string(total) + " pictures";
    // Without a finished picture or elapsed time there is no rate, and the divisions below would
    // have a zero divisor.
    if (done == 0 || seconds <= 0) return line;
    // With 10 of 40 done in 4 seconds the rate is 2.5 per second, and the remaining 30 need 12
    // seconds.
    const double rate = static_cast<double>(done) / seconds;
    char text[64];
    std::snprintf(text, sizeof text, ", %.1f per second, %.0f s left", rate,
                  std::ceil(static_cast<double>(total - done) / rate));
    return line + text;
}

// Returns 0 when nothing failed, 1 for any failure or a refused command, and kInterruptedExitCode
// after Ctrl+C.
int RunManyPictures(const Program& program, const StartOptions& options, int mode) {
    const std::string command = CommandName(program);
    if (!NamesAFolder(options.outputFile)) {
        std::fprintf(stderr,
                     "%s: /O names one file but %zu pictures were given; name a folder (ending "
                     "in /) to write them all\n",
                     command.c_str(), options.imageFiles.size());
        return 1;
    }
    PictureListRequest request;
    request.inputs = options.imageFiles;
    request.recursive = options.recursive;
    request.outputFolder = options.outputFile;
    request.extension = OutputExtension(kOutputJpeg);
    // Every input is listed before anything is written.
    const PictureList list = PlanPictures(request);

    // The total covers planned pictures only, and the time starts here, after the listing.
    RunReporter reporter(command, list.pictures.size(), platform::StandardErrorIsTerminal());
    std::error_code error;
    // An existing folder is no error.
    fs::create_directories(request.outputFolder, error);
    if (error) {
        reporter.PrintLine(command + ": " + options.outputFile + ": cannot be created (" +
                           error.message() + ")");
        return 1;
    }
    for (const PlanProblem& problem : list.problems)
        reporter.PrintLine(command + ": " + problem.subject + ": " + problem.what);

    PictureWork work;
    // Called once per picture on the converting threads; it only reads `program` and `options`,
    // which outlive them. The file names it sets are replaced by those of the planned picture.
    work.makeSession = [&program, &options] {
        ImageSession session = NewSession(program);
        ApplyStartOptions(session, options);
        return session;
    };
    work.mode = mode;
    work.outputType = kOutputJpeg;
    work.keepDates = options.keepDates;

    const PictureReporter report = [&](const PlannedPicture& picture, const PictureReport& done) {
        reporter.PictureDone(PictureReportLine(program, picture, done));
    };

    std::stop_source stop;
    ConversionCounts counts;
    {
        // Made before the worker threads start, so that they inherit the blocked SIGINT.
        platform::InterruptWatch watch([&stop] { stop.request_stop(); },
                                       [&reporter] { reporter.Redraw(); }, kProgressPeriod);
        // A job count of 0 leaves the number of threads to ConvertPictures.
        counts = ConvertPictures(list, work, static_cast<unsigned>(options.jobs), stop.get_token(),
                                 report);
    }
    // Also true when Ctrl+C came during the last pictures, so an interrupted run can have none
    // left unstarted.
    const bool interrupted = stop.stop_requested();

    const ManyPicturesSummary summary = SummaryOf(list, counts, interrupted, reporter.Seconds());
    reporter.Finish(SummaryLine(command, summary));
    if (interrupted) return kInterruptedExitCode;
    // Skipped files do not make the run fail, but a listing problem does, even if every planned
    // picture was written.
    return summary.failed == 0 ? 0 : 1;
}

}  // namespace core
