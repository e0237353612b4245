// Many pictures converted the way one is, into one folder: first a plan of which file goes
// where, made before anything is written, then the conversion of the plan on several threads.
// The command line's batch and restore runs use both when /O names a folder; a window can use
// them for a list of dropped files with its own session's settings.
#pragma once

#include "core/errors/error.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace core {

// What to convert and where to.
struct PictureListRequest {
    std::vector<std::string> inputs;  // pictures and folders, in order
    bool recursive = false;           // also the folders' sub-folders, their tree recreated
    std::filesystem::path outputFolder;
    std::string extension = ".jpg";  // every output's, OutputExtension(type)
};

// One picture of the plan.
struct PlannedPicture {
    std::filesystem::path source;
    std::filesystem::path output;  // in the output folder, or in a sub-folder of it
    bool renamed = false;          // "-2", "-3", ... was added because the name was taken
};

// An input that cannot be taken, or an output that must not be written: one failure each.
struct PlanProblem {
    std::string subject;  // the path the line names
    std::string what;     // "cannot be read (no such file or folder)"
};

struct PictureList {
    std::vector<PlannedPicture> pictures;
    size_t skipped = 0;  // files that are not pictures (IsPictureFile)
    std::vector<PlanProblem> problems;
};

// Plans the run, reading the folders but writing nothing:
// - a picture named in `inputs` is taken as it stands; a folder gives its pictures in the order
//   of their names, and with `recursive` its sub-folders' too, each written into the same
//   sub-folder of the output folder. The output folder itself is never walked into, so outputs
//   of this or an earlier run are not taken as inputs, and a symbolic link back up the tree is
//   not followed. A picture reached twice (named twice, or in two folders named) is planned
//   twice, as two one-picture runs would write it twice.
// - each output is named after its source with `extension`; a name already given to an earlier
//   picture of the plan gets "-2" before the extension (then "-3", ...).
// - an output that is the same file as any input of the plan (same device and inode) is
//   refused, so a run never writes over one of its own originals.
// - a missing input, a folder that cannot be read and a refused output are problems; files that
//   are not pictures are counted as skipped.
PictureList PlanPictures(const PictureListRequest& request);

// How each picture is converted.
struct PictureWork {
    // Makes the session one picture is converted on, with the run's settings (output size, zoom,
    // adjustments, quality, size limit, ...). Called once per picture, on the worker threads, on
    // several at once: it must not share anything mutable between the sessions it makes.
    std::function<ImageSession()> makeSession;
    int mode = kStartBatch;  // kStartBatch: the batch run's geometry; kStartRestore: /R's crop
    int outputType = kOutputJpeg;
    bool keepDates = false;  // each output takes its source's modification time
};

// How one picture ended.
struct PictureReport {
    enum class Result { Written, NotRead, NotWritten };
    size_t index = 0;  // in PictureList::pictures
    Result result = Result::Written;
    Error error;       // why it was not written
    std::string note;  // what else a written output should say ("made 640 x 480 to stay ...")
};

// Converts one planned picture: a session from work.makeSession, the source and output set,
// unattended (m_bBatch); loaded, prepared and saved as ConvertUnattended does for one picture.
// Creates the output's folder when it is missing.
PictureReport ConvertPlannedPicture(const PlannedPicture& picture, const PictureWork& work);

struct ConversionCounts {
    size_t written = 0;
    size_t failed = 0;      // not read or not written
    size_t renamed = 0;     // written under a name with "-2", "-3", ...
    size_t notStarted = 0;  // left when the stop was requested
};

// Called once for each finished picture, from the worker thread that converted it, but never
// by two threads at once. It must not throw.
using PictureReporter = std::function<void(const PlannedPicture&, const PictureReport&)>;

// Converts the plan's pictures with `jobs` threads at once (0: one per core; never more than
// there are pictures; the calling thread is one of them), each on a session of its own, so the
// run's memory is at most `jobs` times a one-picture run's. Once `stop` is requested no new
// picture starts; those in progress are finished.
ConversionCounts ConvertPictures(const PictureList& list, const PictureWork& work, unsigned jobs,
                                 const std::stop_token& stop, const PictureReporter& report);

}  // namespace core
