/*
 * Reads tips one at a time from a text file and turns the file's creation time into a text by
 * which a replaced file can be told. ReadNextTip pulls pieces through ReadPiece, passes over those
 * that IsTip refuses and wraps to the start once. The stream's offset is what carries over between
 * calls, so Position and Seek are enough to resume later.
 */
#include "trimora/tips_file.h"

#include "platform/file_times.h"

#include <array>
#include <cstdio>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trimora {
namespace {

// Blank lines, indented lines and those that open with a semicolon are skipped. An empty Windows
// line is refused too, because ReadPiece has already made it a bare newline.
bool IsTip(const std::string& piece) {
    if (piece.empty()) return false;
    const char first = piece.front();
    return first != ' ' && first != '\t' && first != '\n' && first != ';';
}

}  // namespace

std::string FormatTimeStamp(const std::tm& time) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Keeps both table lookups in bounds and the year within four digits: tm_year 124 gives 2024,
    // while 8100 would give 10000 and yields an empty text.
    const bool valid = time.tm_wday >= 0 && time.tm_wday < 7 && time.tm_mon >= 0 &&
                       time.tm_mon < 12 && time.tm_year >= -1900 && time.tm_year <= 9999 - 1900;
    if (!valid) return {};
    std::array<char, 32> text{};
    // A typical result is "Tue Mar  5 09:07:02 2024", with the day padded by a blank. The text is
    // compared with a stored one, so a change of layout would restart everyone's tips.
    std::snprintf(text.data(), text.size(), "%s %s %2d %02d:%02d:%02d %04d", kDays[time.tm_wday],
                  kMonths[time.tm_mon], time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec,
                  time.tm_year + 1900);
    return text.data();
}

std::string LocalTimeStamp(int64_t seconds) {
    const auto value = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&value, &local) == nullptr) return {};
    return FormatTimeStamp(local);
}

namespace {

// Opens a regular file for reading, without blocking: a FIFO or a device put where the tips
// file belongs is refused at once, as a missing file is, instead of hanging the start-up.
std::FILE* OpenRegularFile(const std::string& path) {
#if defined(_WIN32)
    return std::fopen(path.c_str(), "r");
#else
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    // The type is checked on the open descriptor, so the file examined is the file read. Blocking
    // mode comes back only once it is known to be a regular file.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "r");
    // After success the stream owns the descriptor; after a failure it must be closed here or it
    // leaks.
    if (file == nullptr) close(fd);
    return file;
#endif
}

}  // namespace

TipsFile::TipsFile(const std::string& path) : m_file(OpenRegularFile(path)) {}

std::string TipsFile::CreationTimeStamp() const {
    if (!m_file) return {};
    const std::optional<int64_t> created =
        platform::OpenFileBirthOrChangeTime(fileno(m_file.get()));
    return created ? LocalTimeStamp(*created) : std::string();
}

bool TipsFile::Seek(long position) {
    return m_file && std::fseek(m_file.get(), position, SEEK_SET) == 0;
}

long TipsFile::Position() const { return m_file ? std::ftell(m_file.get()) : -1; }

std::optional<std::string> TipsFile::ReadPiece() {
    // One place is for the terminating null, so a line longer than kTipPieceLength comes back in
    // several pieces, each judged by IsTip on its own.
    std::array<char, kTipPieceLength + 1> buffer{};
    if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), m_file.get()) == nullptr)
        return std::nullopt;
    std::string piece(buffer.data());
    // Read as text: a Windows line end counts as a plain one.
    if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0)
        piece.erase(piece.size() - 2, 1);
    return piece;
}

TipSearch TipsFile::ReadNextTip(std::string& tip) {
    if (!m_file) return TipSearch::NoTip;
    bool rewound = false;
    for (;;) {
        std::optional<std::string> piece = ReadPiece();
        if (!piece) {
            // A second end without a tip in between means the file holds none.
            if (rewound) return TipSearch::NoTip;
            // Clears a read error as well as the end mark, since ReadPiece reports both in the
            // same way.
            std::clearerr(m_file.get());
            if (std::fseek(m_file.get(), 0, SEEK_SET) != 0) return TipSearch::RewindFailed;
            rewound = true;
            continue;
        }
        if (IsTip(*piece)) {
            tip = std::move(*piece);
            return TipSearch::Found;
        }
    }
}

}  // namespace trimora
