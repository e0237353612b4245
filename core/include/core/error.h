// What went wrong in a core operation, as a value: the message boxes that report it, in order.
// Core operations never show anything themselves; the window (or the unattended runner) hands
// the value to ReportError once its wait cursor is gone.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace core {

class Error {
public:
    enum class Kind {
        None,
        Library,      // an imaging-library call failed; the first text is its error's text
        OutOfMemory,  // "Out of memory."
        Message,      // a text of the session's own
    };

    Error() = default;

    // The text of library error `code` (LibraryErrorText).
    static Error Library(int code);
    // The library's last error on this thread.
    static Error LastLibraryError();
    static Error OutOfMemory();
    static Error Message(std::string text);

    // A further message box after this one's.
    Error& Then(std::string text);
    // Appends the boxes of a later error (an operation that went on after a failure).
    Error& Append(const Error& later);

    explicit operator bool() const { return !m_texts.empty(); }
    // The kind of the first failure.
    Kind kind() const { return m_kind; }
    int libraryCode() const { return m_libraryCode; }
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    Error(Kind kind, int code, std::string text);

    Kind m_kind = Kind::None;
    int m_libraryCode = 0;
    std::vector<std::string> m_texts;
};

// Shows each text of `error` in a message box with an OK button and `caption` (the program's
// title). Message boxes print to standard error when the run is not interactive.
void ReportError(const std::string& caption, const Error& error);

}  // namespace core
