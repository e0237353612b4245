#include "core/runs/start_options.h"

#include "core/session/adjustments.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace core {
namespace {

// Only the first 24 tokens of a line count.
constexpr size_t kMaximumTokens = 24;
// Stands for a space inside double quotes until the token is used as a path.
constexpr char kQuotedSpace = '*';
// The long option of the file-size limit, with its value after the '='.
constexpr std::string_view kMaxSizeOption = "--max-size=";

// The line with its double quotes dropped and every space inside them replaced by '*'.
std::string MarkQuotedSpaces(const std::string& line) {
    std::string copy;
    copy.reserve(line.size());
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && quoted) {
            copy += kQuotedSpace;
        } else {
            copy += c;
        }
    }
    return copy;
}

std::vector<std::string> SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size() && tokens.size() < kMaximumTokens) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i == text.size()) break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

std::string RestoreSpaces(std::string path) {
    std::replace(path.begin(), path.end(), kQuotedSpace, ' ');
    return path;
}

bool IsSwitch(const std::string& token) {
    if (token.empty() || (token[0] != '/' && token[0] != '-')) return false;
    // On POSIX an absolute path begins with '/': a token that has another '/' is a path.
    if (token[0] == '/' && token.find('/', 1) != std::string::npos) return false;
    return true;
}

// Values each switch letter takes; -1 for letters that are no switch.
int ValueCount(char letter, const CommandLineDialect& dialect) {
    switch (letter) {
        case 'I': return dialect.interfaceSwitch ? 1 : -1;
        case 'X': return dialect.progressiveSwitch ? 0 : -1;
        case 'S':
        case 'A':
        case 'Z':
        case 'B':
        case 'U':
        case 'F':
        case 'Q':
        case 'C':
        case 'O':
        case 'E':
        case 'H': return 1;
        case 'P': return 3;
        case 'R': return 4;
        default: return -1;
    }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int64_t ReadDecimal64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT64_MAX / 10 - 10)) break;  // saturates below
    }
    return negative ? -value : value;
}

// The long options that switch a run's behaviour on.
constexpr std::string_view kRecursiveOption = "--recursive";
constexpr std::string_view kKeepDatesOption = "--keep-dates";
// The number of pictures converted at once, with its value after the '='.
constexpr std::string_view kJobsOption = "--jobs=";

// The value after `option`'s '=' when `token` is that option (given bare, its value is empty).
std::optional<std::string> LongOptionValue(const std::string& token, std::string_view option) {
    const std::string_view bare = option.substr(0, option.size() - 1);
    if (token == bare) return std::string();
    if (token.rfind(option, 0) == 0) return token.substr(option.size());
    return std::nullopt;
}

// Reads `token` into `o` when it is one of the long options; false for any other token.
bool ReadLongOption(const std::string& token, StartOptions& o) {
    if (const auto value = LongOptionValue(token, kMaxSizeOption)) {
        o.maxFileBytes = ReadSizeLimit(*value);
        if (!o.maxFileBytes) {
            o.maxSizeError =
                "--max-size needs a size in bytes, or with k, K or M, not \"" + *value + "\"";
        }
        return true;
    }
    if (const auto value = LongOptionValue(token, kJobsOption)) {
        const std::optional<int> jobs = ReadJobCount(*value);
        o.jobs = jobs.value_or(0);
        o.jobsError = jobs ? std::string()
                           : "--jobs needs a number of pictures at once from 1 to " +
                                 std::to_string(kMaximumJobs) + ", not \"" + *value + "\"";
        return true;
    }
    if (token == kRecursiveOption) {
        o.recursive = true;
        return true;
    }
    if (token == kKeepDatesOption) {
        o.keepDates = true;
        return true;
    }
    return false;
}

// Parses the words of a command line; `fromOneString`: they were split from one text, where
// '*' stands for a quoted space in a path. Words given by the shell are used as they are. Words
// from position kMaximumTokens on only add pictures (and long options).
ParsedCommandLine ParseWords(const std::vector<std::string>& tokens,
                             const CommandLineDialect& dialect, bool fromOneString) {
    ParsedCommandLine result;
    StartOptions& o = result.options;
    o.zoom = dialect.defaultZoom;
    if (dialect.fixedQuality != 0) o.quality = dialect.fixedQuality;
    const auto path = [fromOneString](const std::string& word) {
        return fromOneString ? RestoreSpaces(word) : word;
    };
    result.mode = kStartInteractive;

    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (ReadLongOption(token, o)) continue;
        if (i >= kMaximumTokens) {
            if (!IsSwitch(token)) {
                o.imageFiles.push_back(path(token));
                continue;
            }
            const int skipped = ValueCount(token.size() > 1 ? Upper(token[1]) : '\0', dialect);
            i += static_cast<size_t>(std::max(skipped, 0));
            continue;
        }
        if (!IsSwitch(token)) {
            o.imageFile = path(token);
            o.imageFiles.push_back(o.imageFile);
            result.mode = o.batchFlag     ? kStartBatch
                          : o.restoreFlag ? kStartRestore
                                          : kStartInteractive;
            continue;
        }
        const char letter = token.size() > 1 ? Upper(token[1]) : '\0';
        const int count = ValueCount(letter, dialect);
        if (count < 0) continue;
        // A switch whose values are cut off by the end of the line has no effect.
        if (count > 0 && i + static_cast<size_t>(count) >= tokens.size()) break;
        const auto value = [&](int k) -> const std::string& { return tokens[i + 1 + k]; };
        switch (letter) {
            case 'S': o.outputSize = ReadDecimal(value(0)); break;
            case 'A':
                o.outputSize = ReadDecimal(value(0));
                o.restoreFlag = false;
                break;
            case 'Z': o.zoom = ReadDecimal(value(0)); break;
            case 'B':
                o.zoom = ReadDecimal(value(0));
                o.batchFlag = true;
                break;
            case 'U': o.blurPosition = ReadDecimal(value(0)); break;
            case 'F': o.rotation = ReadDecimal(value(0)); break;
            case 'Q':
                if (dialect.fixedQuality == 0) o.quality = ReadDecimal(value(0));
                break;
            case 'I': o.interfaceMode = ReadDecimal(value(0)); break;
            case 'X': o.progressive = true; break;
            case 'C': o.color = ReadDecimal(value(0)); break;
            case 'R':
                o.restore.left = ReadDecimal(value(0));
                o.restore.right = ReadDecimal(value(1));
                o.restore.top = ReadDecimal(value(2));
                o.restore.bottom = ReadDecimal(value(3));
                o.restoreFlag = true;
                break;
            case 'O':
                o.outputFile = path(value(0));
                o.outputFileGiven = true;
                break;
            case 'E': o.stateFile = path(value(0)); break;
            case 'H':
                o.ownerWindow = ReadDecimal64(value(0));
                o.ownerWindowGiven = true;
                break;
            default: break;  // /P skips its values; unknown letters are ignored
        }
        i += static_cast<size_t>(count);
    }
    return result;
}

}  // namespace

int ReadDecimal(const std::string& text) {
    const int64_t value = ReadDecimal64(text);
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

ParsedCommandLine ParseStartOptions(const std::string& commandLine,
                                    const CommandLineDialect& dialect) {
    ParsedCommandLine parsed =
        ParseWords(SplitTokens(MarkQuotedSpaces(commandLine)), dialect, true);
    if (commandLine.empty()) parsed.mode = kStartEmpty;
    return parsed;
}

ParsedCommandLine ParseStartArguments(int argc, const char* const* argv,
                                      const CommandLineDialect& dialect) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i] != nullptr ? argv[i] : "");
    ParsedCommandLine parsed = ParseWords(words, dialect, false);
    if (argc <= 1) parsed.mode = kStartEmpty;
    return parsed;
}

std::optional<uint64_t> ReadSizeLimit(const std::string& text) {
    size_t i = 0;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (uint64_t{1} << 63) / 10) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (i == 0) return std::nullopt;
    const std::string_view suffix = std::string_view(text).substr(i);
    uint64_t unit = 1;
    if (suffix == "k" || suffix == "K") {
        unit = 1024;
    } else if (suffix == "M") {
        unit = 1024 * 1024;
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    if (value > (uint64_t{1} << 63) / unit) return std::nullopt;
    return value * unit;
}

std::optional<int> ReadJobCount(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int jobs = std::stoi(text);
    if (jobs < 1 || jobs > kMaximumJobs) return std::nullopt;
    return jobs;
}

std::string StartOptionsError(const StartOptions& o) {
    if (!o.maxSizeError.empty()) return o.maxSizeError;
    if (!o.jobsError.empty()) return o.jobsError;
    if (o.outputFileGiven && o.outputFile.empty()) return "/O names no output file";
    return {};
}

void ApplyStartOptions(ImageSession& s, const StartOptions& o) {
    if (o.maxFileBytes) s.options.maxFileBytesForRun = o.maxFileBytes;
    s.files.m_strImageFile = o.imageFile;
    s.files.m_strOutputFile = o.outputFile;
    s.files.m_strStateFile = o.stateFile;
    // Only the command line can give a size below 1; it would leave no output at all.
    s.geometry.m_nOutputSize = o.outputSize >= 1 ? static_cast<unsigned>(o.outputSize) : 256u;
    s.geometry.m_nZoom = o.zoom;
    SetBlurPosition(s, o.blurPosition);
    s.options.m_bProgressive = o.progressive;
    s.options.m_nQuality = o.quality;
    // 0xRRGGBB becomes a COLORREF (0x00BBGGRR) by exchanging red and blue.
    const uint32_t rgb = static_cast<uint32_t>(o.color);
    s.adjustments.m_crColor = IMG_RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    s.adjustments.m_nRotation = (o.rotation >= 0 && o.rotation <= 2) ? o.rotation : -1;
    s.adjustments.m_nRotationDegrees = DegreesForRotationCode(s.adjustments.m_nRotation);
    s.geometry.m_rcRestore = o.restore;
    s.mode.m_nInterfaceMode = o.interfaceMode;
}

}  // namespace core
