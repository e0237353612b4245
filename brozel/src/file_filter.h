// The file-type filter of showDialog: "description|pattern|description|pattern|...", each entry
// followed by a vertical bar, patterns separated by ';' ("*.jpg;*.jpeg").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brozel {

struct FileTypeFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// Reads the filter as the dialog reads the list made by turning every '|' into a NUL: entries
// alternate between description and pattern, and the list ends at the first empty entry (so
// "A|*.a||B|*.b|" has one filter). A description without its pattern, and a pattern entry with no
// usable pattern in it, give no filter. "*.*" becomes "*", which also matches names without a dot.
std::vector<FileTypeFilter> ConvertFilter(std::string_view filter);

// The filter as Qt's file dialog takes it: "description (pattern pattern)". Shown with the
// dialog's HideNameFilterDetails option, only the description as given appears.
std::string NameFilterText(const FileTypeFilter& filter);

}  // namespace brozel
