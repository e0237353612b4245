/*
 * Turns the '|' separated filter string into description and pattern lists, and one such entry
 * into the text Qt expects. ConvertFilter splits at '|' and takes the entries in pairs, and
 * Patterns splits the second of each pair at ';'.
 */
#include "file_filter.h"

namespace brozel {
namespace {

// Empty parts are kept, because ConvertFilter ends its list at them: "A|*.a|" gives "A", "*.a" and
// "". The parts are views into text, so text must outlive them.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // When text ends with the separator, start equals text.size() and one more pass adds the empty
    // last part.
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Patterns(std::string_view entry) {
    std::vector<std::string> patterns;
    for (std::string_view pattern : SplitAt(entry, ';')) {
        pattern = Trimmed(pattern);
        if (pattern.empty()) continue;
        patterns.emplace_back(pattern == "*.*" ? std::string_view("*") : pattern);
    }
    return patterns;
}

}  // namespace

std::vector<FileTypeFilter> ConvertFilter(std::string_view filter) {
    std::vector<FileTypeFilter> filters;
    const std::vector<std::string_view> entries = SplitAt(filter, '|');
    for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
        const std::string_view description = entries[i];
        const std::string_view pattern = entries[i + 1];
        // An empty entry ends the whole list, while a pattern entry such as " ; " is not empty and
        // only drops its own pair below.
        if (description.empty() || pattern.empty()) break;
        std::vector<std::string> patterns = Patterns(pattern);
        if (!patterns.empty()) filters.push_back({std::string(description), std::move(patterns)});
    }
    return filters;
}

// Description "JPEG" with the patterns "*.jpg" and "*.jpeg" becomes "JPEG (*.jpg *.jpeg)".
std::string NameFilterText(const FileTypeFilter& filter) {
    std::string text = filter.description + " (";
    for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
        if (i > 0) text += ' ';
        text += filter.patterns[i];
    }
    return text + ')';
}

}  // namespace brozel
