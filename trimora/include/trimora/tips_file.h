// The tips file: one tip per line, read in pieces of at most 999 characters. Lines that begin
// with a space, a tab or a semicolon (a comment), and empty lines, are not tips. The search for
// the next tip wraps at the end of the file, once: a file without any tip ends the search.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace trimora {

inline constexpr int kTipPieceLength = 999;

// "Www Mmm dd hh:mm:ss yyyy": English weekday and month, the day right-aligned in two characters,
// 24 characters in all (the C library's asctime layout without its line end).
std::string FormatTimeStamp(const std::tm& time);
// The same for seconds since 1970 in local time; empty when the time cannot be converted.
std::string LocalTimeStamp(int64_t seconds);

enum class TipSearch {
    Found,         // the tip was read
    NoTip,         // a whole pass over the file found no tip
    RewindFailed,  // the end was reached and the file could not be moved back to its start
};

class TipsFile {
public:
    // Opens `path` for reading; IsOpen() tells whether that worked.
    explicit TipsFile(const std::string& path);

    bool IsOpen() const { return m_file != nullptr; }
    // The file's birth time (else its status-change time) in the "TimeStamp" layout; empty when
    // the file is not open or its status cannot be read.
    std::string CreationTimeStamp() const;
    // Moves to byte `position`; false when the file refuses it (a negative position, for one).
    bool Seek(long position);
    // The current byte position; -1 when unknown.
    long Position() const;

    // Reads up to the next tip from the current position into `tip` (its line end kept).
    TipSearch ReadNextTip(std::string& tip);

private:
    // One line or piece of a line; nullopt at the end of the file or on a read error.
    std::optional<std::string> ReadPiece();

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
};

}  // namespace trimora
