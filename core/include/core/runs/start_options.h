// The command line: parsing into a record of start options, the start mode, and applying the
// record to a session.
#pragma once

#include "core/session/image_session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

enum StartMode : int {
    kStartEmpty = 0,        // empty command line
    kStartInteractive = 1,  // any other line
    kStartBatch = 3,        // an image after /B
    kStartRestore = 4,      // an image after /R, not cleared by a later /A
};

struct StartOptions {
    int outputSize = 256;           // /S n, /A n
    int zoom = 100;                 // /Z n, /B n
    int blurPosition = 10;          // /U n
    int rotation = -1;              // /F n
    int quality = 85;               // /Q n
    bool progressive = false;       // /X
    int color = 0;                  // /C n: 0xRRGGBB in decimal
    SourceRect restore;             // /R l r t b
    std::string outputFile;         // /O path
    bool outputFileGiven = false;   // /O appeared with its value (which may be empty)
    std::string stateFile;          // /E path
    int64_t ownerWindow = -1;       // /H n: native id of the calling program's window
    bool ownerWindowGiven = false;  // /H appeared with its value
    std::string imageFile;          // the last token that is no switch
    // Every token that is no switch, in order: the pictures and folders of a run that writes
    // many pictures into the /O folder.
    std::vector<std::string> imageFiles;
    bool batchFlag = false;    // set by /B
    bool restoreFlag = false;  // set by /R, cleared by /A
    int interfaceMode = 0;     // /I n, where the program knows it
    // --max-size=SIZE: the file-size limit in bytes for this run (0: none).
    std::optional<uint64_t> maxFileBytes;
    std::string maxSizeError;  // a malformed --max-size, as one line
    bool recursive = false;    // --recursive: folders' sub-folders too
    int jobs = 0;              // --jobs=N: pictures converted at once (0: one per core)
    std::string jobsError;     // a malformed --jobs, as one line
    bool keepDates = false;    // --keep-dates: outputs take their sources' modification times
};

// The most pictures converted at once; the library's registries of open mappings and pending
// temporary names have room for this many with some to spare.
inline constexpr int kMaximumJobs = 32;

// What the programs' command lines differ in.
struct CommandLineDialect {
    int defaultZoom = 100;          // the zoom without /Z or /B
    int fixedQuality = 0;           // nonzero: the only JPEG quality; /Q is read and ignored
    bool progressiveSwitch = true;  // /X asks for progressive JPEG (else an unknown letter)
    bool interfaceSwitch = false;   // /I n sets the interface mode (else an unknown letter)
};
inline constexpr CommandLineDialect kTrimoraCommandLine{};
inline constexpr CommandLineDialect kTessalyCommandLine{80, 75, false, true};

struct ParsedCommandLine {
    StartOptions options;
    int mode = kStartEmpty;
};

// Parses the command line when it arrives as one text (the text after the program name).
// Double quotes switch a quoted state in which spaces belong to the token; the line is split at
// runs of spaces; the first 24 tokens count; every '*' in a path stands for a space. A token
// beginning with / or - is a switch selected by its second character in either case, except that
// a token beginning with / that contains another / is a path. Numbers are read as atoi reads
// them (out-of-range values saturate). Tokens have no length limit.
ParsedCommandLine ParseStartOptions(const std::string& commandLine,
                                    const CommandLineDialect& dialect = kTrimoraCommandLine);

// Parses the arguments a program was given as words (argv, argv[0] being the program): the same
// rules, except that each argument is one token as it stands. An empty argument is a token (an
// empty /O value is kept as such), and double quotes and '*' are ordinary characters. A shell
// expands a folder's pictures into many words, so the words after the 24th are not ignored:
// long options (--...) are read wherever they stand, one-letter switches there are ignored
// together with their values, and every other word is added to imageFiles only (imageFile and
// the mode stay as the first 24 words made them).
ParsedCommandLine ParseStartArguments(int argc, const char* const* argv,
                                      const CommandLineDialect& dialect = kTrimoraCommandLine);

// The value of --max-size: bytes, or a number with k or K (1024 bytes) or M (1024 * 1024);
// nothing for anything else (no digits, another suffix, a sign, a value beyond 2^63).
std::optional<uint64_t> ReadSizeLimit(const std::string& text);

// The value of --jobs: a whole number from 1 to kMaximumJobs; nothing for anything else.
std::optional<int> ReadJobCount(const std::string& text);

// What makes the options unusable, as one line for standard error; empty when nothing does.
std::string StartOptionsError(const StartOptions& options);

// Copies the record into the session: the run's size limit when --max-size was given, files, output
// size (a size below 1 keeps the default 256), zoom, smooth/sharpen position and its step, quality
// and progressive flag, the colour with red and blue exchanged, rotation (codes outside -1..2 mean
// none), the restore crop and the interface mode.
void ApplyStartOptions(ImageSession& session, const StartOptions& options);

// atoi as the C library reads a number (leading blanks, optional sign, digits; anything else
// gives 0), saturating at the int range instead of overflowing.
int ReadDecimal(const std::string& text);

}  // namespace core
