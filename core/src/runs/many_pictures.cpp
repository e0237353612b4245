/*
 * Turns the given files and folders into a plan, one output path per picture, and converts that
 * plan on several threads. Planning first collects the sources, then hands out names, so that each
 * output can be checked against the whole set of inputs. The threads share the finished plan
 * read-only and claim pictures through an atomic index. What cannot be listed or may not be
 * overwritten becomes a problem in the list and does not end the run.
 */
#include "core/runs/many_pictures.h"

#include "core/files/reader_choice.h"
#include "core/runs/unattended_runs.h"
#include "platform/file_identity.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace core {
namespace {

namespace fs = std::filesystem;
using platform::FileIdentity;

// A picture found while listing, and the sub-folder of the output folder it goes to.
struct FoundPicture {
    fs::path source;
    fs::path subFolder;
};

// Collects pictures in the order they are met. Skipped files and problems go straight into the
// caller's list, which must outlive the lister.
class InputLister {
public:
    InputLister(const PictureListRequest& request, PictureList& list)
        : m_recursive(request.recursive),
          m_outputFolder(platform::IdentityOf(request.outputFolder.string())),
          m_list(list) {}

    void Take(const std::string& input) {
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (!fs::exists(status)) {
            m_list.problems.push_back({input, "cannot be read (no such file or folder)"});
        } else if (fs::is_directory(status)) {
            // The empty sub-folder puts the folder's own pictures directly into the output folder;
            // only folders below it add to the path.
            ListFolder(input, {});
        } else {
            TakeFile(input, {});
        }
    }

    std::vector<FoundPicture>& found() { return m_found; }

private:
    void TakeFile(const fs::path& path, const fs::path& subFolder) {
        if (IsPictureFile(path.string())) {
            m_found.push_back({path, subFolder});
        } else {
            ++m_list.skipped;
        }
    }

    // Walks `folder` unless it is one of the folders being walked already (a symbolic link back
    // up the tree), which would never end.
    void ListFolder(const fs::path& folder, const fs::path& subFolder) {
        const std::optional<FileIdentity> identity = platform::IdentityOf(folder.string());
        if (identity && !m_walking.insert(*identity).second) return;
        ListEntries(folder, subFolder);
        // Only folders on the current path are remembered, so a folder that two sibling links lead
        // to is listed under both.
        if (identity) m_walking.erase(*identity);
    }

    void ListEntries(const fs::path& folder, const fs::path& subFolder) {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        // An error while stepping also ends the loop; the entries read so far are then dropped and
        // the folder is reported once.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            entries.push_back(*it);
        if (error) {
            m_list.problems.push_back(
                {folder.string(), "cannot be read (" + error.message() + ")"});
            return;
        }
        // Directory order is unspecified. Sorting makes the plan, and with it the numbers given to
        // clashing names, the same on each run.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) {
                      return a.path().filename() < b.path().filename();
                  });
        for (const fs::directory_entry& entry : entries) {
            std::error_code ignored;
            // An entry whose type cannot be read counts as a file.
            if (entry.is_directory(ignored)) {
                if (!m_recursive) continue;
                // Keeps a recursive run from picking up the results of an earlier one when the
                // output folder lies inside an input folder. An output folder named directly as an
                // input is still listed.
                if (m_outputFolder && platform::IdentityOf(entry.path().string()) == m_outputFolder)
                    continue;
                ListFolder(entry.path(), subFolder / entry.path().filename());
            } else {
                TakeFile(entry.path(), subFolder);
            }
        }
    }

    bool m_recursive;
    std::optional<FileIdentity> m_outputFolder;
    PictureList& m_list;
    std::set<FileIdentity> m_walking;
    std::vector<FoundPicture> m_found;
};

}  // namespace

PictureList PlanPictures(const PictureListRequest& request) {
    PictureList list;
    InputLister lister(request, list);
    for (const std::string& input : request.inputs) lister.Take(input);

    // Inputs are compared by identity, so an output that reaches one of them under another path is
    // found too.
    std::set<FileIdentity> inputs;
    for (const FoundPicture& found : lister.found())
        if (const auto identity = platform::IdentityOf(found.source.string()))
            inputs.insert(*identity);

    std::set<fs::path> taken;
    for (const FoundPicture& found : lister.found()) {
        const fs::path folder = request.outputFolder / found.subFolder;
        const std::string stem = found.source.stem().string();
        fs::path output = folder / (stem + request.extension);
        // Sources that differ only in folder or extension can want one name: with extension
        // ".jpg", a.bmp and a.png become a.jpg and a-2.jpg.
        for (unsigned n = 2; taken.contains(output); ++n)
            output = folder / (stem + "-" + std::to_string(n) + request.extension);
        // The name stays taken even if the picture is dropped below, so a later picture with the
        // same stem gets the next number.
        taken.insert(output);
        const auto identity = platform::IdentityOf(output.string());
        if (identity && inputs.contains(*identity)) {
            list.problems.push_back(
                {output.string(), "not written: it is an input of this run, which stays as it is"});
            continue;
        }
        const bool renamed = output.filename() != fs::path(stem + request.extension);
        list.pictures.push_back({found.source, output, renamed});
    }
    return list;
}

// Runs on several threads at once, so `work.makeSession` must bear concurrent calls. Each picture
// gets a session of its own, and running out of memory fails this picture without ending the run.
PictureReport ConvertPlannedPicture(const PlannedPicture& picture, const PictureWork& work) {
    using Result = PictureReport::Result;
    PictureReport report;
    try {
        // A missing folder is left to the writer to report, with its usual error.
        std::error_code ignored;
        fs::create_directories(picture.output.parent_path(), ignored);

        ImageSession session = work.makeSession();
        session.files.m_strImageFile = picture.source.string();
        session.files.m_strOutputFile = picture.output.string();
        // One state file would otherwise be shared by all pictures of the run.
        session.files.m_strStateFile.clear();
        session.mode.m_bBatch = true;
        UnattendedOutcome outcome = ConvertUnattended(session, work.mode, work.outputType);
        report.error = std::move(outcome.error);
        report.note = std::move(outcome.note);
        switch (outcome.failed) {
            case UnattendedOutcome::Failed::Reading: report.result = Result::NotRead; break;
            case UnattendedOutcome::Failed::Writing: report.result = Result::NotWritten; break;
            case UnattendedOutcome::Failed::Nothing: report.result = Result::Written; break;
        }
    } catch (const std::bad_alloc&) {
        report.result = Result::NotWritten;
        report.error = Error::OutOfMemory();
    }
    // The picture is already written here, so a date that cannot be copied only adds to the note;
    // the result stays Written.
    if (report.result == Result::Written && work.keepDates) {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(picture.source, error);
        if (!error) fs::last_write_time(picture.output, time, error);
        if (error) {
            if (!report.note.empty()) report.note += "; ";
            report.note += "its date could not be kept (" + error.message() + ")";
        }
    }
    return report;
}

// Returns once every thread has finished. `report` is called from the converting threads, one call
// at a time, in order of completion; `index` tells the picture's place in the list.
ConversionCounts ConvertPictures(const PictureList& list, const PictureWork& work, unsigned jobs,
                                 const std::stop_token& stop, const PictureReporter& report) {
    const size_t total = list.pictures.size();
    ConversionCounts counts;
    // `hardware_concurrency` may return 0 when the number is unknown, hence the lower bound of 1.
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(jobs, total);

    std::atomic<size_t> next{0};
    std::mutex reporting;  // guards `counts` and serialises `report`
    const auto convert = [&] {
        // The stop is looked at before a picture is claimed, so one already begun is finished and
        // counted.
        while (!stop.stop_requested()) {
            const size_t index = next.fetch_add(1);
            if (index >= total) return;
            const PlannedPicture& picture = list.pictures[index];
            PictureReport done = ConvertPlannedPicture(picture, work);
            done.index = index;
            const std::lock_guard<std::mutex> lock(reporting);
            if (done.result == PictureReport::Result::Written) {
                ++counts.written;
                if (picture.renamed) ++counts.renamed;
            } else {
                ++counts.failed;
            }
            if (report) report(picture, done);
        }
    };
    {
        // Leaving this block joins the helpers, which use the locals above by reference; after it
        // `counts` can be read without the lock.
        std::vector<std::jthread> helpers;
        // The calling thread converts too: 8 jobs for 3 pictures give 2 helpers and the caller. An
        // empty list starts nothing.
        for (size_t i = 1; i < threads; ++i) helpers.emplace_back(convert);
        if (threads > 0) convert();
    }
    // With 10 planned, 6 written and 1 failed, 3 were not started.
    counts.notStarted = total - counts.written - counts.failed;
    return counts;
}

}  // namespace core
