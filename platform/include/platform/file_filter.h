// The file-type filter of the common file dialogs: "Name|pattern|Name|pattern|...||", names and
// patterns alternating, several patterns of one entry separated by ';' ("*.jpg;*.jpeg").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileFilterEntry {
    int index = 0;                      // 1-based position of the entry: the dialogs' filter index
    std::string name;                   // as given, without leading and trailing blanks
    std::vector<std::string> patterns;  // see ParseFileFilter
};

// Reads the filter as the dialogs read the list made by turning every '|' into a NUL: the list
// ends at its first empty name or pattern (so "A|*.a||B|*.b|" has one entry, and a missing final
// "||" changes nothing). An entry whose pattern text holds no pattern (";") is left out, but the
// entries after it keep their indexes.
//
// Patterns are separated by ';' and, since Qt's name filters separate them so, by blanks; only
// words with a wildcard ('*' or '?') are patterns, so in "Image Files *.JPG;*.BMP" the leading
// words are taken for text and left out.
//
// File names are case-sensitive here while the filters were written for a system where they are
// not, so each pattern comes in lower case and in upper case ("*.JPG" gives "*.jpg", "*.JPG").
// "*.*" becomes "*", which also matches names without a dot.
std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter);

// The name without the parenthesised part from its last '(' on, and without trailing blanks:
// "JPG Files" for "JPG Files (*.JPG)". A name that starts with '(' or has none stays whole.
std::string NameWithoutPatternList(std::string_view name);

}  // namespace platform
