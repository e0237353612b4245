// The file-type filter "Name|pattern|...||" read into entries, and the name without its list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_filter.h"

namespace platform {
namespace {

// An entry as "index:name:pattern pattern", compact enough for a table.
std::string Describe(const FileFilterEntry& entry) {
    std::string text = std::to_string(entry.index) + ':' + entry.name + ':';
    // A blank goes only between patterns: index 1, name BMP and patterns *.bmp and *.BMP give
    // "1:BMP:*.bmp *.BMP".
    for (std::size_t i = 0; i < entry.patterns.size(); ++i)
        text += (i > 0 ? " " : "") + entry.patterns[i];
    return text;
}

// The entries are written in Describe's form; an empty list means the filter yields nothing.
struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<std::string> entries;
};

class ParseFileFilterTest : public testing::TestWithParam<FilterCase> {};

// Whole vectors are compared, so the order of entries and patterns counts as well as their text.
TEST_P(ParseFileFilterTest, ReadsEntriesAsTheDialogsDo) {
    std::vector<std::string> entries;
    for (const FileFilterEntry& entry : ParseFileFilter(GetParam().filter))
        entries.push_back(Describe(entry));
    EXPECT_EQ(entries, GetParam().entries);
}

// Each pattern is expected in lower case, then in upper case, with repeats dropped:
// "*.jpg;*.JPG;*.Jpg" leaves "*.jpg *.JPG". A "*.*" becomes "*", since the former would need a dot
// in the name. An empty name or empty pattern field ends the list, while a field holding only ";"
// drops its entry but still uses up an index, so the entry after 1 and the dropped 2 is 3. Letters
// beyond ASCII have no second form.
INSTANTIATE_TEST_SUITE_P(
    Filters, ParseFileFilterTest,
    testing::Values(
        FilterCase{
            "SeveralEntries",
            "JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png|BMP|*.bmp||",
            {"1:JPEG (*.jpg):*.jpg *.JPG", "2:PNG (*.png):*.png *.PNG", "3:BMP:*.bmp *.BMP"}},
        FilterCase{
            "AllFilesMatchNamesWithoutADot", "All files (*.*)|*.*||", {"1:All files (*.*):*"}},
        FilterCase{"AllFilesAmongOtherPatterns", "Any|*.txt;*.*||", {"1:Any:*.txt *.TXT *"}},
        FilterCase{"SemicolonSeparatedPatterns",
                   "Images|*.JPG; *.jpeg ;*.Png;;|",
                   {"1:Images:*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG"}},
        FilterCase{"WordsWithoutWildcardAreText",
                   "Image Files|Image Files *.JPG;*.BMP|",
                   {"1:Image Files:*.jpg *.JPG *.bmp *.BMP"}},
        FilterCase{"BlanksSeparatePatternsAsInQt",
                   "Text|*.txt *.md\t*.t?t|",
                   {"1:Text:*.txt *.TXT *.md *.MD *.t?t *.T?T"}},
        FilterCase{"MissingFinalBars", "PNG|*.png", {"1:PNG:*.png *.PNG"}},
        FilterCase{
            "OneFinalBar", "PNG|*.png|GIF|*.gif|", {"1:PNG:*.png *.PNG", "2:GIF:*.gif *.GIF"}},
        FilterCase{"LeadingBlanksInNames",
                   " JPG Files (*.JPG)|*.JPG| BMP Files (*.BMP)|*.BMP||",
                   {"1:JPG Files (*.JPG):*.jpg *.JPG", "2:BMP Files (*.BMP):*.bmp *.BMP"}},
        FilterCase{"EmptyFilter", "", {}}, FilterCase{"OnlyBars", "||", {}},
        FilterCase{"EmptyEntryEndsTheList", "A|*.a||B|*.b|", {"1:A:*.a *.A"}},
        FilterCase{"EmptyNameEndsTheList", "A|*.a||*.b|C|*.c|", {"1:A:*.a *.A"}},
        FilterCase{"NameWithoutPattern", "A|*.a|B|", {"1:A:*.a *.A"}},
        // Left out, yet "C" keeps the index the dialogs give it.
        FilterCase{"PatternTextWithoutPattern", "A|*.a|B|;|C|*.c|", {"1:A:*.a *.A", "3:C:*.c *.C"}},
        FilterCase{"SameCaseTwiceGivenOnce", "Mixed|*.jpg;*.JPG;*.Jpg|", {"1:Mixed:*.jpg *.JPG"}},
        FilterCase{"BytesBeyondAsciiKeptAsTheyAre",
                   "Bilder \xc3\xa4|*.\xc3\xa4|",
                   {"1:Bilder \xc3\xa4:*.\xc3\xa4"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The cut is at the last "(" and takes the blank before it too: "Old (1998) files (*.old)" keeps
// "(1998)" and becomes "Old (1998) files". A name without a parenthesis, or with nothing in front
// of it, comes back unchanged.
TEST(NameWithoutPatternList, CutsFromTheLastParenthesis) {
    const std::pair<const char*, const char*> cases[] = {
        {"JPG Files (*.JPG)", "JPG Files"},
        {"Image Files (jpg,bmp,gif)", "Image Files"},
        {"Old (1998) files (*.old)", "Old (1998) files"},
        {"BMP", "BMP"},
        {"(*.bmp)", "(*.bmp)"},  // nothing would be left
        {"", ""},
    };
    // The input name is added to the message because all pairs share one test and a failure would
    // not show which one it was.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(NameWithoutPatternList(name), expected) << name;
}

}  // namespace
}  // namespace platform
