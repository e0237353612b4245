// What went wrong, as a value: what failed and the values that describe it, never a finished
// sentence. An error is a chain of failures, one message box each, in order. Operations never
// show anything themselves; the window (or the unattended runner) hands the value to the
// reporter (error_report.h) once its wait cursor is gone, and only there does it become text
// (error_texts.h).
#pragma once

#include <string>
#include <vector>

namespace core {

class Error {
public:
    // One code per distinct failure the suite reports.
    enum class Code {
        None,                   // no failure: the code of an empty error
        Library,                // an imaging-library call failed: `libraryCode`
        OutOfMemory,            // an allocation failed
        CouldNotReadImage,      // follows the library's failure when a picture cannot be read
        LockFailed,             // a library memory handle could not be locked
        IntegerOutOfRange,      // a numeric edit outside `low`..`high`
        NotANumber,             // a numeric edit holds no number
        DropRefused,            // a file dropped on a hosted window
        NoViewer,               // no program shows preview files ending in `name`
        TipsFileTrouble,        // the tips file could not be positioned or rewound
        NoDisplay,              // no display for the main window
        WindowModuleNotLoaded,  // the main window's module did not load; `name` says why
        LimitNotMet,            // no quality up to `high` fits the size limit `name`
    };

    // One failure of the chain.
    struct Failure {
        Code code = Code::None;
        int libraryCode = 0;  // Library: the library's error code
        unsigned low = 0;     // IntegerOutOfRange: the accepted range, both bounds inclusive
        unsigned high = 0;
        std::string name;  // NoViewer: the file's extension; WindowModuleNotLoaded: the reason
    };

    Error() = default;

    // The imaging library's error `code`.
    static Error Library(int code);
    // The library's last error on this thread.
    static Error LastLibraryError();
    static Error OutOfMemory();
    static Error CouldNotReadImage();
    static Error LockFailed();
    static Error IntegerOutOfRange(unsigned low, unsigned high);
    static Error NotANumber();
    static Error DropRefused();
    static Error NoViewer(std::string extension);
    static Error TipsFileTrouble();
    static Error NoDisplay();
    static Error WindowModuleNotLoaded(std::string reason);
    // No output within the size limit (written as "50 KB" or "1234 bytes"); `quality` is the
    // highest quality tried, 0 for a lossless type.
    static Error LimitNotMet(std::string limit, unsigned quality);

    // Appends the failures of a later error (a follow-up, or an operation that went on after a
    // failure).
    Error& Append(const Error& later);

    explicit operator bool() const { return !m_failures.empty(); }
    // The first failure's code and library code; None and 0 for no error.
    Code code() const { return m_failures.empty() ? Code::None : m_failures.front().code; }
    int libraryCode() const { return m_failures.empty() ? 0 : m_failures.front().libraryCode; }
    const std::vector<Failure>& failures() const { return m_failures; }

private:
    explicit Error(Failure failure);

    std::vector<Failure> m_failures;
};

}  // namespace core
