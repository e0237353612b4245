// The plain parts of Brozel: argument limits, path split, kinds, results and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brozel/dialog_errors.h"
#include "brozel/dialog_kind.h"
#include "brozel/dialog_result.h"
#include "brozel/interface_limits.h"
#include "brozel/path_split.h"

namespace brozel {
namespace {

// A path with the two parts expected from it; folder and file can overlap when the path is not
// cut.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* file;
};

class PathSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitTest, SplitsAtTheLastSeparator) {
    const SplitCase& c = GetParam();
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.file, c.file);
}

// The file is what follows the last separator, and the folder is what precedes it. With the
// separator in first place, or with none, the folder stays the whole path: "/a.jpg" gives "/a.jpg"
// and "a.jpg". In "//x.jpg" the last separator is in second place, so a folder "/" remains.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PathSplitTest,
    testing::Values(SplitCase{"/photos/old.jpg", "/photos", "old.jpg"},  // folder and proposed name
                    SplitCase{"/home/ann/photos/", "/home/ann/photos", ""},  // trailing separator
                    SplitCase{"/a.jpg", "/a.jpg", "a.jpg"},      // file in the root: kept whole
                    SplitCase{"/", "/", ""},                     // the root itself
                    SplitCase{"old.jpg", "old.jpg", "old.jpg"},  // no separator: both whole
                    SplitCase{"", "", ""}, SplitCase{"/a/b", "/a", "b"},  // shortest cut folder
                    SplitCase{"//x.jpg", "/", "x.jpg"},
                    SplitCase{"photos/old.jpg", "photos", "old.jpg"},  // relative path
                    SplitCase{"/photos/.hidden", "/photos", ".hidden"}));

// Tries both sides of each limit: a title of 79 bytes fits a buffer of 80, and one more byte does
// not. The member pointer lets one loop cover all four arguments.
TEST(ArgumentLimitsTest, EachArgumentMayHoldOneByteLessThanItsBuffer) {
    struct Limit {
        std::string DialogArguments::*argument;
        std::size_t bufferSize;
        ArgumentCheck tooLong;
    };
    const Limit limits[] = {
        {&DialogArguments::path, 9360, ArgumentCheck::PathTooLong},
        {&DialogArguments::filter, 500, ArgumentCheck::FilterTooLong},
        {&DialogArguments::title, 80, ArgumentCheck::TitleTooLong},
        {&DialogArguments::defaultExtension, 12, ArgumentCheck::DefaultExtensionTooLong},
    };
    for (const Limit& limit : limits) {
        // A fresh object per limit keeps the over-long argument of the last round from being
        // reported again.
        DialogArguments arguments;
        arguments.*limit.argument = std::string(limit.bufferSize - 1, 'x');
        EXPECT_EQ(CheckArgumentLengths(arguments), ArgumentCheck::Fits) << limit.bufferSize;
        arguments.*limit.argument += 'x';
        EXPECT_EQ(CheckArgumentLengths(arguments), limit.tooLong) << limit.bufferSize;
    }
}

// Title and extension are both too long, and the title is reported; once the path is too long as
// well, it comes before both.
TEST(ArgumentLimitsTest, ReportsTheFirstArgumentThatDoesNotFit) {
    DialogArguments arguments;
    arguments.title = std::string(80, 't');
    arguments.defaultExtension = std::string(12, 'e');
    EXPECT_EQ(CheckArgumentLengths(arguments), ArgumentCheck::TitleTooLong);
    arguments.path = std::string(20000, 'p');
    EXPECT_EQ(CheckArgumentLengths(arguments), ArgumentCheck::PathTooLong);
}

// 0x70003 leaves 3 after the high bits are dropped and 0x7FFF0005 leaves 5, while -1 leaves 0xFFFF
// and 0x10000 leaves 0. The last three have no dialog, so the result is empty.
TEST(DialogKindTest, UsesTheLowSixteenBits) {
    EXPECT_EQ(DialogKindFromArgument(1), DialogKind::OpenFile);
    EXPECT_EQ(DialogKindFromArgument(2), DialogKind::SaveFile);
    EXPECT_EQ(DialogKindFromArgument(3), DialogKind::OpenFiles);
    EXPECT_EQ(DialogKindFromArgument(4), DialogKind::ChooseFolder);
    EXPECT_EQ(DialogKindFromArgument(0x70003), DialogKind::OpenFiles);
    for (const std::int32_t kind : {0, 5, 6, 0x10000, -1, 0x7FFF0005})
        EXPECT_EQ(DialogKindFromArgument(kind), std::nullopt) << kind;
}

// The companion of the test above: it covers numbers for which no dialog kind exists, with the
// same masking, so 0x20005 counts as 5.
TEST(DialogKindTest, KindsWithoutDialogReturnThePreparedName) {
    EXPECT_EQ(FileNameOfKindWithoutDialog(5), "tmpfile");
    EXPECT_EQ(FileNameOfKindWithoutDialog(0x20005), "tmpfile");
    EXPECT_EQ(FileNameOfKindWithoutDialog(0), "");
    EXPECT_EQ(FileNameOfKindWithoutDialog(6), "");
    EXPECT_EQ(FileNameOfKindWithoutDialog(-1), "");
}

// A path of exactly `size` bytes inside /p.
std::string PathOfSize(std::size_t size) { return "/p/" + std::string(size - 3, 'n'); }

// A single file keeps its full path. With more, the folder comes first and is removed from each
// name that lies inside it; other names stay whole. "/photosx/c" shows that the match must end at
// a separator, not just share the first letters. An empty selection gives no result.
TEST(JoinSelectionTest, JoinsFolderAndNames) {
    EXPECT_EQ(JoinSelection("/photos", {"/photos/a.jpg"}), "/photos/a.jpg");
    EXPECT_EQ(JoinSelection("/photos", {"/photos/a.jpg", "/photos/b c.jpg"}),
              "/photos|a.jpg|b c.jpg");
    EXPECT_EQ(JoinSelection("/", {"/a.jpg", "/b.jpg"}), "/|a.jpg|b.jpg");
    EXPECT_EQ(JoinSelection("/photos", {"/photos/sub/a.jpg", "/other/b.jpg", "/photosx/c"}),
              "/photos|sub/a.jpg|/other/b.jpg|/photosx/c");
    EXPECT_EQ(JoinSelection("/photos", {}), std::nullopt);
}

// The limit is on the whole joined text, 9359 bytes, one less than the buffer of 9360.
TEST(JoinSelectionTest, ResultMustFitThePathBuffer) {
    EXPECT_EQ(JoinSelection("/p", {PathOfSize(9359)}), PathOfSize(9359));
    EXPECT_EQ(JoinSelection("/p", {PathOfSize(9360)}), std::nullopt);

    // "/p|" + first + "|" + second: 4 bytes besides the two names.
    const std::string first(4677, 'a');
    // 4 + 4677 + 4678 = 9359 bytes just fits; with the longer name twice it is 4 + 2 x 4678 = 9360
    // and fails.
    EXPECT_EQ(JoinSelection("/p", {"/p/" + first, "/p/" + first + "b"})->size(), 9359u);
    EXPECT_EQ(JoinSelection("/p", {"/p/" + first + "b", "/p/" + first + "b"}), std::nullopt);

    // Far over the limit: 5000 names at 201 bytes each with their bars make more than a million
    // bytes.
    std::vector<std::string> many(5000, "/p/" + std::string(200, 'z'));
    EXPECT_EQ(JoinSelection("/p", many), std::nullopt);
}

struct CutCase {
    const char* returned;
    const char* folder;
};

class CutToFolderTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutToFolderTest, CutsTheReturnedPathToItsFolder) {
    EXPECT_EQ(CutToFolder(GetParam().returned), GetParam().folder);
}

// Cuts at the last separator but, unlike SplitPath, keeps "/" for a file in the root and gives an
// empty folder when there is no separator. Paths of a single character come back as they are.
INSTANTIATE_TEST_SUITE_P(
    Paths, CutToFolderTest,
    testing::Values(CutCase{"/photos/tmpfile.unk", "/photos"},  // a folder
                    CutCase{"/home/ann/x/tmpfile.unk", "/home/ann/x"},
                    CutCase{"/tmpfile.unk", "/"},    // the root keeps its separator
                    CutCase{"/photos/", "/photos"},  // trailing separator removed
                    CutCase{"/ab", "/"}, CutCase{"tmpfile.unk", ""},  // no separator at all
                    CutCase{"/", "/"},                                // short paths unchanged
                    CutCase{"a", "a"}, CutCase{"", ""}));

// For these kinds the folder argument does not show in the result; the one selected path is
// returned whole.
TEST(FinishDialogTest, OneFileKindsReturnThePath) {
    EXPECT_EQ(FinishDialog(DialogKind::OpenFile, "/p", {"/p/a.jpg"}).text, "/p/a.jpg");
    EXPECT_EQ(FinishDialog(DialogKind::SaveFile, "/p", {"/p/new.jpg"}).text, "/p/new.jpg");
}

// A trailing separator is removed, except from the root, where it is the whole path.
TEST(FinishDialogTest, FolderChooserReturnsTheFolderWithoutSeparator) {
    EXPECT_EQ(FinishDialog(DialogKind::ChooseFolder, "/p", {"/p/photos"}).text, "/p/photos");
    EXPECT_EQ(FinishDialog(DialogKind::ChooseFolder, "/p", {"/p/photos/"}).text, "/p/photos");
    EXPECT_EQ(FinishDialog(DialogKind::ChooseFolder, "/", {"/"}).text, "/");
}

TEST(FinishDialogTest, ResultsThatDoNotFitAreBufferTooSmall) {
    // The joined text would be 2 + 100 x 101 = 10102 bytes. The names are all equal and still
    // count one by one.
    const std::vector<std::string> names(100, "/p/" + std::string(100, 'n'));
    const DialogResult joined = FinishDialog(DialogKind::OpenFiles, "/p", names);
    EXPECT_EQ(joined.text, std::nullopt);
    EXPECT_EQ(joined.error, DialogError::FNERR_BUFFERTOOSMALL);

    const DialogResult single = FinishDialog(DialogKind::OpenFile, "/p", {PathOfSize(9360)});
    EXPECT_EQ(single.text, std::nullopt);
    EXPECT_EQ(single.error, DialogError::FNERR_BUFFERTOOSMALL);

    // The same kind with a short selection reports None, so the error above comes from the length
    // and not from the kind.
    EXPECT_EQ(FinishDialog(DialogKind::OpenFiles, "/p", {"/p/a", "/p/b"}).error, DialogError::None);
}

// The texts are compared byte for byte, including the two blanks and the "\n\r" order. None and
// codes without a text give no value rather than an empty string.
TEST(DialogErrorTextTest, TextsOfTheFailureCodes) {
    EXPECT_EQ(DialogErrorText(DialogError::FNERR_BUFFERTOOSMALL),
              "Too many images selected. Either select fewer images or browse to another "
              "directory.");
    EXPECT_EQ(DialogErrorText(DialogError::CDERR_INITIALIZATION),
              "Failure initializing FileDialog.  Possibly\n\r due to insufficient memory.");
    EXPECT_EQ(DialogErrorText(DialogError::CDERR_NOHOOK),
              "No hook function passed to FileDialog but ENABLEHOOK\n\r was passed as a flag");
    EXPECT_EQ(DialogErrorText(DialogError::FNERR_INVALIDFILENAME),
              "Invalid filename passed to FileOpen or FileSave");
    EXPECT_EQ(DialogErrorText(DialogError::None), std::nullopt);
    EXPECT_EQ(DialogErrorText(static_cast<DialogError>(0x000C)), std::nullopt);
    EXPECT_EQ(DialogErrorText(static_cast<DialogError>(0xFFFF)), std::nullopt);
}

}  // namespace
}  // namespace brozel
