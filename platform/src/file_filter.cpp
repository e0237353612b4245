/*
 * Parses filter strings of the form "name|patterns|name|patterns" into numbered entries. The
 * string is first cut at each '|', then each pattern part is cut into words, and those with
 * wildcards are stored in lower and upper case. The helpers pass views into the caller's text;
 * strings are copied only for the results, so the entries don't depend on that text afterwards.
 */
#include "platform/file_filter.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Keeps empty parts and returns at least one: "a||b" gives "a", "" and "b", and an empty text
// gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// ASCII only: the filters' extensions are ASCII, and other bytes of UTF-8 must stay as they are.
std::string WithCase(std::string_view text, int (*convert)(int)) {
    std::string converted(text);
    for (char& c : converted) {
        // The conversion functions take an int in unsigned char range; passing a negative char
        // would be undefined.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) c = static_cast<char>(convert(byte));
    }
    return converted;
}

void AddOnce(std::vector<std::string>& patterns, std::string pattern) {
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
        patterns.push_back(std::move(pattern));
}

// The words of `text` between ';', blanks and tabs.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while ((start = text.find_first_not_of("; \t", start)) != std::string_view::npos) {
        // With no separator left, find_first_of returns npos, the largest value, and min turns it
        // into the end of the text.
        const std::size_t end = std::min(text.find_first_of("; \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

std::vector<std::string> Patterns(std::string_view text) {
    std::vector<std::string> patterns;
    for (std::string_view pattern : Words(text)) {
        // A word without a wildcard is dropped, so "readme.txt" adds no pattern.
        if (pattern.find_first_of("*?") == std::string_view::npos) continue;
        // Read literally, "*.*" would miss names without a dot.
        if (pattern == "*.*") pattern = "*";
        AddOnce(patterns, WithCase(pattern, [](int c) { return std::tolower(c); }));
        // "*.Txt" yields "*.txt" and "*.TXT", while "*" is the same in both cases and is added
        // once.
        AddOnce(patterns, WithCase(pattern, [](int c) { return std::toupper(c); }));
    }
    return patterns;
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter) {
    std::vector<FileFilterEntry> entries;
    const std::vector<std::string_view> parts = SplitAt(filter, '|');
    int index = 0;
    // Takes the parts in pairs; a last name without a pattern part is ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name or pattern part ends the whole list, not just this entry.
        if (parts[i].empty() || parts[i + 1].empty()) break;
        // Counted before the skip below, so later entries keep their place in the string: in
        // "A|x|B|*.b", A is dropped and B still has index 2.
        ++index;
        std::vector<std::string> patterns = Patterns(parts[i + 1]);
        if (patterns.empty()) continue;
        entries.push_back({index, std::string(Trimmed(parts[i])), std::move(patterns)});
    }
    return entries;
}

std::string NameWithoutPatternList(std::string_view name) {
    const std::size_t paren = name.rfind('(');
    if (paren == std::string_view::npos || paren == 0) return std::string(name);
    // For "Text (*.txt)" the parenthesis is at 5 and the last non-blank before it at 3, so 4
    // characters remain: "Text". With only blanks before it, npos + 1 wraps to 0 and the result is
    // empty.
    return std::string(name.substr(0, name.find_last_not_of(" \t", paren - 1) + 1));
}

}  // namespace platform
