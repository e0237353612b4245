/*
 * Turns errors into the English messages shown to the user: FailureText picks the wording by the
 * failure's code and puts in its numbers or name, and ErrorTexts does this for a whole error.
 */
#include "core/errors/error_texts.h"

#include "core/files/library_errors.h"

namespace core {

std::string FailureText(const Error::Failure& failure) {
    using Code = Error::Code;
    switch (failure.code) {
        case Code::None: break;
        case Code::Library: return LibraryErrorText(failure.libraryCode);
        // The framework's standard out-of-memory report.
        case Code::OutOfMemory: return "Out of memory.";
        case Code::CouldNotReadImage: return "Could not read image file";
        case Code::LockFailed: return "Failed to lock ptr";
        // A low of 16 and a high of 4000 read "Please enter an integer between 16 and 4000."
        case Code::IntegerOutOfRange:
            return "Please enter an integer between " + std::to_string(failure.low) + " and " +
                   std::to_string(failure.high) + ".";
        case Code::NotANumber: return "Please enter a positive integer.";
        case Code::DropRefused: return "Drag and Drop is not supported when running from 3DQuoxel";
        case Code::NoViewer:
            return "Sorry - No viewer available for this type of file: " + failure.name;
        case Code::TipsFileTrouble: return "Trouble reading the tips file";  // string 114
        case Code::NoDisplay: return "No display can be opened for the main window";
        case Code::WindowModuleNotLoaded:
            return "The main window cannot be loaded: " + failure.name;
        // high is the quality that LimitNotMet stored and name is the limit as text. A high of 85
        // gives "No quality up to 85 makes the file", followed by the limit; 0 gives the wording
        // without a quality.
        case Code::LimitNotMet:
            if (failure.high == 0)
                return "The file cannot be made " + failure.name +
                       " or smaller at its size; nothing was written";
            return "No quality up to " + std::to_string(failure.high) + " makes the file " +
                   failure.name + " or smaller; nothing was written";
    }
    // Reached for Code::None, which has no message.
    return {};
}

std::vector<std::string> ErrorTexts(const Error& error) {
    std::vector<std::string> texts;
    texts.reserve(error.failures().size());
    // Code::None adds an empty text instead of being skipped, so texts and failures match by
    // position.
    for (const Error::Failure& failure : error.failures()) texts.push_back(FailureText(failure));
    return texts;
}

}  // namespace core
