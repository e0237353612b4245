// The command-line parser and ApplyStartOptions.
#include "core/runs/start_options.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace core {
namespace {

// restore holds left, top, right, bottom, while the command line gives left, right, top, bottom:
// /R 10 200 20 150 becomes 10, 20, 200, 150. Values that a line does not mention are expected at
// their defaults, size 256 and zoom 100.
struct ParseCase {
    const char* name;
    std::string line;
    int mode;
    std::string image;
    std::string output;
    int outputSize;
    int zoom;
    SourceRect restore;
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesModeFilesAndValues) {
    const ParseCase& c = GetParam();
    const ParsedCommandLine parsed = ParseStartOptions(c.line);
    // The mode is settled when an image name is read, from the switches before it. Thus photo.jpg
    // /B 50 stays interactive although the zoom becomes 50, while a.jpg /B 50 b.jpg decides again
    // at b.jpg and ends as a batch run.
    EXPECT_EQ(parsed.mode, c.mode);
    // A switch is recognised by its first two characters and then takes the next token as its
    // value. With /S256 photo.jpg the name is used up as the size, which leaves no image and a
    // size of 0.
    EXPECT_EQ(parsed.options.imageFile, c.image);
    EXPECT_EQ(parsed.options.outputFile, c.output);
    EXPECT_EQ(parsed.options.outputSize, c.outputSize);
    EXPECT_EQ(parsed.options.zoom, c.zoom);
    // The rectangle outlives a change of mode: /A after /R turns the restore run back into an
    // interactive one, yet the four numbers stay. An /R with too few values at the end of the line
    // leaves the rectangle empty.
    EXPECT_EQ(parsed.options.restore, c.restore);
}

// One case per entry, laid out as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    testing::Values(
        ParseCase{"Empty", "", kStartEmpty, "", "", 256, 100, {}},
        ParseCase{"QuotedPathsWithSpaces",
                  R"("/home/me/my photos/a b.jpg" /O "/tmp/out dir/o k.jpg")", kStartInteractive,
                  "/home/me/my photos/a b.jpg", "/tmp/out dir/o k.jpg", 256, 100, {}},
        ParseCase{"QuotedRelativeName", R"("my photo.jpg")", kStartInteractive, "my photo.jpg",
                  "", 256, 100, {}},
        ParseCase{"RestoreThenSize", "/R 10 200 20 150 /S 128 photo.jpg", kStartRestore,
                  "photo.jpg", "", 128, 100, {10, 20, 200, 150}},
        ParseCase{"RestoreClearedBySlashA", "/R 10 200 20 150 /A 128 photo.jpg",
                  kStartInteractive, "photo.jpg", "", 128, 100, {10, 20, 200, 150}},
        ParseCase{"BatchAfterImage", "photo.jpg /B 50", kStartInteractive, "photo.jpg", "", 256,
                  50, {}},
        ParseCase{"BatchUpper", "/B 50 photo.jpg", kStartBatch, "photo.jpg", "", 256, 50, {}},
        ParseCase{"BatchLower", "/b 50 photo.jpg", kStartBatch, "photo.jpg", "", 256, 50, {}},
        ParseCase{"BatchDash", "-B 50 photo.jpg", kStartBatch, "photo.jpg", "", 256, 50, {}},
        ParseCase{"OnlyTwoCharactersCount", "/S256 photo.jpg", kStartInteractive, "", "", 0, 100,
                  {}},
        ParseCase{"AbsolutePathIsNoSwitch", "/B 100 /S 256 /home/me/photo.jpg /O out.jpg",
                  kStartBatch, "/home/me/photo.jpg", "out.jpg", 256, 100, {}},
        ParseCase{"StateLineRestores", "-r 0 1023 0 767 -f 0 -z 100 -s 512 -u 10 p.jpg /O o.jpg",
                  kStartRestore, "p.jpg", "o.jpg", 512, 100, {0, 0, 1023, 767}},
        ParseCase{"SwitchCutOffAtEnd", "photo.jpg /R 1 2", kStartInteractive, "photo.jpg", "",
                  256, 100, {}},
        ParseCase{"ValueCutOffAtEnd", "photo.jpg /O", kStartInteractive, "photo.jpg", "", 256,
                  100, {}},
        ParseCase{"UnknownSwitchConsumesNothing", "/K photo.jpg", kStartInteractive, "photo.jpg",
                  "", 256, 100, {}},
        ParseCase{"SkipThree", "/P a b c photo.jpg", kStartInteractive, "photo.jpg", "", 256,
                  100, {}},
        ParseCase{"LaterImageDecidesAgain", "a.jpg /B 50 b.jpg", kStartBatch, "b.jpg", "", 256,
                  50, {}},
        ParseCase{"RunsOfSpaces", "  /S   300    photo.jpg  ", kStartInteractive, "photo.jpg",
                  "", 300, 100, {}},
        ParseCase{"AtoiReadsLeadingDigits", "/S 12abc /Z +7 x.jpg", kStartInteractive, "x.jpg",
                  "", 12, 7, {}},
        ParseCase{"NotANumberIsZero", "/Z abc x.jpg", kStartInteractive, "x.jpg", "", 256, 0,
                  {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ParseStartOptions, ReadsEverySwitchOfTheTable) {
    // The image stands last, so it is found only if each switch takes exactly its own number of
    // tokens: /X takes none and the others here take one.
    const auto parsed =
        ParseStartOptions("/U 3 /F 2 /Q 40 /X /C 255 /E state.txt /H 1234 /Z 60 photo.jpg");
    const StartOptions& o = parsed.options;
    EXPECT_EQ(o.blurPosition, 3);
    EXPECT_EQ(o.rotation, 2);
    EXPECT_EQ(o.quality, 40);
    EXPECT_TRUE(o.progressive);
    // The number is kept as typed. Red and blue are exchanged later, in ApplyStartOptions.
    EXPECT_EQ(o.color, 255);
    EXPECT_EQ(o.stateFile, "state.txt");
    // A flag of its own records that /H was present, so the number need not reserve a value for a
    // missing switch.
    EXPECT_TRUE(o.ownerWindowGiven);
    EXPECT_EQ(o.ownerWindow, 1234);
    EXPECT_EQ(o.zoom, 60);
    // None of these switches selects another mode, so the image leaves the run interactive.
    EXPECT_EQ(parsed.mode, kStartInteractive);
}

// The 23 switches and first.jpg make 24 tokens. The second name would replace the first if it were
// read, since a later image wins, so finding first.jpg proves that the 25th token was dropped.
TEST(ParseStartOptions, KeepsOnlyTheFirst24Tokens) {
    std::string line;
    for (int i = 0; i < 23; ++i) line += "/X ";
    line += "first.jpg second.jpg";
    EXPECT_EQ(ParseStartOptions(line).options.imageFile, "first.jpg");
}

// The path is 5010 characters long and starts with a slash, yet it is neither cut nor taken for a
// switch. Both numbers exceed the range of int and must stop at its ends, not wrap around.
TEST(ParseStartOptions, LongTokensAreKeptWholeAndNumbersSaturate) {
    const std::string longPath = "/data/" + std::string(5000, 'x') + ".jpg";
    const auto parsed = ParseStartOptions("/S 99999999999999999999 /Z -99999999999999 " + longPath);
    EXPECT_EQ(parsed.options.imageFile, longPath);
    EXPECT_EQ(parsed.options.outputSize, INT_MAX);
    EXPECT_EQ(parsed.options.zoom, INT_MIN);
}

// Arguments given by the shell are words as they stand: spaces, double quotes and '*' are
// ordinary characters, and an empty argument is a token of its own.
TEST(ParseStartArguments, EachArgumentIsOneTokenAsItStands) {
    // outputGiven separates /O followed by an empty word from a line without /O; the output string
    // is empty in both cases.
    struct Case {
        const char* name;
        std::vector<const char*> words;  // after the program name
        int mode;
        std::string image, output;
        bool outputGiven;
        int outputSize;
    };
    const Case cases[] = {
        {"none", {}, kStartEmpty, "", "", false, 256},
        {"spaces",
         {"/home/me/my photo.jpg", "/O", "/tmp/a b/out.jpg"},
         kStartInteractive,
         "/home/me/my photo.jpg",
         "/tmp/a b/out.jpg",
         true,
         256},
        {"empty output",
         {"/O", "", "-s", "64", "pic.bmp"},
         kStartInteractive,
         "pic.bmp",
         "",
         true,
         64},
        {"quote inside",
         {"/B", "100", "in.jpg", "/O", "x\"y.jpg"},
         kStartBatch,
         "in.jpg",
         "x\"y.jpg",
         true,
         256},
        {"lone quote", {"\"", "/S", "99"}, kStartInteractive, "\"", "", false, 99},
        {"star stays", {"a*b.jpg"}, kStartInteractive, "a*b.jpg", "", false, 256},
        {"empty image", {""}, kStartInteractive, "", "", false, 256},
        {"empty value", {"/S", "", "x.jpg"}, kStartInteractive, "x.jpg", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first element is the program name, which the parser skips. The words of the case
        // follow unchanged, with no quoting added or removed.
        std::vector<const char*> argv = {"trimora"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const ParsedCommandLine parsed =
            ParseStartArguments(static_cast<int>(argv.size()), argv.data());
        // No words at all give kStartEmpty, but a single empty word counts as an image and gives
        // kStartInteractive. The image string is empty either way, so the mode is what tells the
        // two apart.
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.options.imageFile, c.image);
        EXPECT_EQ(parsed.options.outputFile, c.output);
        EXPECT_EQ(parsed.options.outputFileGiven, c.outputGiven);
        // An empty word after /S is still consumed as its value and reads as 0, so x.jpg after it
        // remains the image.
        EXPECT_EQ(parsed.options.outputSize, c.outputSize);
        // An error is expected exactly when /O was given with an empty name. An empty image or a
        // size of 0 is no error at this point.
        EXPECT_EQ(StartOptionsError(parsed.options).empty(), !(c.outputGiven && c.output.empty()));
    }
    // Only the first 24 arguments count, empty ones included.
    std::vector<const char*> many(24, "");
    // The program name goes in front of the 24 empty words and is not counted among them, which
    // makes late.jpg the 25th.
    many.insert(many.begin(), "trimora");
    many.push_back("late.jpg");
    EXPECT_EQ(ParseStartArguments(static_cast<int>(many.size()), many.data()).options.imageFile,
              "");
}

// The switches of a run that writes many pictures, and the words a shell expands a folder's
// pictures into: every word that is no switch is a picture, also after the 24th.
TEST(ParseStartArguments, ManyPicturesTheirSwitchesAndWordsAfterThe24th) {
    // pictures collects the words that are no switch, while image holds the single name of a
    // one-picture run. With a.jpg and dir on the line the list has both and the single name is the
    // later one, dir.
    struct Case {
        const char* name;
        std::vector<std::string> words;  // after the program name
        std::vector<std::string> pictures;
        std::string image;  // the one-picture run's
        int mode;
        bool recursive, keepDates;
        int jobs;
    };
    // The 24 switches use up the counted words, so p25.jpg is the first word past the limit. The
    // /S and -r after it must still be recognised, or 64 and the numbers 1 to 4 would end up in
    // the list of pictures.
    std::vector<std::string> late(24, "/X");
    late.insert(late.end(), {"p25.jpg", "/S", "64", "--jobs=3", "-r", "1", "2", "3", "4", "p26.jpg",
                             "--recursive"});
    // clang-format off
    const Case cases[] = {
        {"plain", {"/B", "100", "a.jpg", "dir", "/O", "out/"}, {"a.jpg", "dir"}, "dir",
         kStartBatch, false, false, 0},
        {"all switches", {"--recursive", "/B", "1", "--jobs=4", "a.jpg", "--keep-dates", "/O", "o/"},
         {"a.jpg"}, "a.jpg", kStartBatch, true, true, 4},
        {"most jobs", {"--jobs=32", "a.jpg"}, {"a.jpg"}, "a.jpg", kStartInteractive, false, false,
         32},
        // After the 24th word: pictures and long options count, one-letter switches are skipped
        // with their values, and the one-picture run's image and mode stay as they were.
        {"after 24", late, {"p25.jpg", "p26.jpg"}, "", kStartInteractive, true, false, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = {"trimora"};
        // The array borrows pointers into the strings of the case, so those strings must stay
        // alive and unchanged until parsing is done.
        for (const std::string& word : c.words) argv.push_back(word.c_str());
        const ParsedCommandLine parsed =
            ParseStartArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.options.imageFiles, c.pictures);
        EXPECT_EQ(parsed.options.imageFile, c.image);
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.options.recursive, c.recursive);
        EXPECT_EQ(parsed.options.keepDates, c.keepDates);
        // 0 stands for no number given, which is outside the accepted range of 1 to 32 and so
        // cannot be confused with a real one.
        EXPECT_EQ(parsed.options.jobs, c.jobs);
        // This holds for the long line too: its /S 64 comes after the 24th word, where the switch
        // is skipped together with its value.
        EXPECT_EQ(parsed.options.outputSize, 256);
        EXPECT_EQ(StartOptionsError(parsed.options), "");
    }
    // Outside 1..32, or no number: one error line, and no value taken.
    for (const char* jobs : {"--jobs=0", "--jobs=33", "--jobs=2x", "--jobs=", "--jobs"}) {
        // The number must be complete and in range. Unlike /S 12abc, which reads as 12, --jobs=2x
        // is refused and leaves the value at 0.
        const StartOptions o = ParseStartOptions(std::string(jobs) + " a.jpg").options;
        EXPECT_EQ(o.jobs, 0) << jobs;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // error line begins with the given words.
        EXPECT_EQ(StartOptionsError(o).rfind("--jobs needs a number", 0), 0u) << jobs;
    }
}

// With no switches this dialect starts at zoom 80, not 100. The value of /Q is consumed and
// dropped, so 90 does not become the image and the quality stays 75, while /X takes nothing and
// leaves the progressive flag off.
TEST(ParseStartOptions, TheSquareProgramsDialect) {
    struct Case {
        std::string line;
        int zoom, quality, interfaceMode;
        bool progressive;
        std::string image;
    };
    const Case cases[] = {
        {"a.jpg", 80, 75, 0, false, "a.jpg"},
        {"/Q 90 a.jpg", 80, 75, 0, false, "a.jpg"},  // read and ignored
        {"/X a.jpg", 80, 75, 0, false, "a.jpg"},     // unknown: the next token reads as usual
        {"/I 4 /Z 30 a.jpg", 30, 75, 4, false, "a.jpg"},
    };
    for (const Case& c : cases) {
        // The dialect is chosen by the second argument; a call without it reads the line as
        // Trimora does.
        const StartOptions o = ParseStartOptions(c.line, kTessalyCommandLine).options;
        EXPECT_EQ(o.zoom, c.zoom) << c.line;
        EXPECT_EQ(o.quality, c.quality) << c.line;
        EXPECT_EQ(o.interfaceMode, c.interfaceMode) << c.line;
        EXPECT_EQ(o.progressive, c.progressive) << c.line;
        EXPECT_EQ(o.imageFile, c.image) << c.line;
        EXPECT_EQ(o.outputSize, 256) << c.line;
    }
    // Trimora knows no /I: its value is taken for the file name.
    EXPECT_EQ(ParseStartOptions("/I 4").options.imageFile, "4");
    ImageSession session;
    // The dialect matters while parsing. ApplyStartOptions gets the finished options and copies
    // the interface mode from them.
    ApplyStartOptions(session, ParseStartOptions("/I 4 a.jpg", kTessalyCommandLine).options);
    EXPECT_EQ(session.mode.m_nInterfaceMode, 4);
}

TEST(ApplyStartOptions, ExchangesRedAndBlueOfTheColour) {
    ImageSession session;
    // 16711680 is 0xFF0000, with red in the high byte. Exchanging the outer bytes gives 0x0000FF,
    // and for 0x123456 it gives 0x563412, where the middle byte, green, stays in place.
    ApplyStartOptions(session, ParseStartOptions("/C 16711680 x.jpg").options);
    EXPECT_EQ(session.adjustments.m_crColor, 0x0000FFu);  // red in the low byte
    EXPECT_EQ(IMG_GET_R(session.adjustments.m_crColor), 0xFF);
    ApplyStartOptions(session, ParseStartOptions("/C 1193046 x.jpg").options);  // 0x123456
    EXPECT_EQ(session.adjustments.m_crColor, 0x563412u);
    // The session still holds the colour of the call before, so black here means that a line
    // without /C overwrites it.
    ApplyStartOptions(session, ParseStartOptions("x.jpg").options);
    EXPECT_EQ(session.adjustments.m_crColor, 0u);  // black without /C
}

// The zeros are deliberate, since 0 is a real choice for /U and /F and not the same as leaving
// them out: /U 0 turns smoothing on at 100 with sharpening off, and /F 0 is a turn of 90 degrees.
TEST(ApplyStartOptions, CopiesFilesSizesAndTurnsOnTheSelectedSteps) {
    ImageSession session;
    ApplyStartOptions(session,
                      ParseStartOptions("/S 640 /Z 30 /U 0 /F 0 /Q 50 /X /E s.txt /O o.jpg i.jpg "
                                        "/R 1 2 3 4")
                          .options);
    EXPECT_EQ(session.files.m_strImageFile, "i.jpg");
    EXPECT_EQ(session.files.m_strOutputFile, "o.jpg");
    EXPECT_EQ(session.files.m_strStateFile, "s.txt");
    EXPECT_EQ(session.geometry.m_nOutputSize, 640u);
    EXPECT_EQ(session.geometry.m_nZoom, 30);
    EXPECT_TRUE(session.adjustments.m_bSmooth);
    EXPECT_EQ(session.adjustments.m_nSmoothAmount, 100);
    EXPECT_FALSE(session.adjustments.m_bSharpen);
    EXPECT_EQ(session.adjustments.m_nRotation, 0);
    EXPECT_EQ(session.adjustments.m_nRotationDegrees, 90);
    EXPECT_EQ(session.options.m_nQuality, 50);
    EXPECT_TRUE(session.options.m_bProgressive);
    // The numbers 1 2 3 4 arrive as left, right, top, bottom and are stored as left, top, right,
    // bottom. They are copied although /R follows the image name.
    EXPECT_EQ(session.geometry.m_rcRestore, (SourceRect{1, 3, 2, 4}));
}

TEST(ApplyStartOptions, UnusableSizesAndRotationsFallBack) {
    ImageSession session;
    // /S takes photo.jpg as its value here, which reads as 0, so this is the zero size case
    // although the line appears to ask for 256.
    ApplyStartOptions(session, ParseStartOptions("/S256 photo.jpg").options);
    EXPECT_EQ(session.geometry.m_nOutputSize, 256u);  // a size of 0 would leave no output
    // The session stores an unsigned size, in which -5 would become a huge number, so it has to be
    // caught before the copy. Rotation 7 falls back to -1, which is no turn and 0 degrees.
    ApplyStartOptions(session, ParseStartOptions("/S -5 /F 7 x.jpg").options);
    EXPECT_EQ(session.geometry.m_nOutputSize, 256u);
    EXPECT_EQ(session.adjustments.m_nRotation, -1);
    EXPECT_EQ(session.adjustments.m_nRotationDegrees, 0);
}

// Leading spaces and a sign are accepted, reading stops at the first character that is no digit,
// and text without a leading number gives 0.
TEST(ReadDecimal, ReadsAsAtoiDoes) {
    EXPECT_EQ(ReadDecimal("42"), 42);
    EXPECT_EQ(ReadDecimal("  -17x"), -17);
    EXPECT_EQ(ReadDecimal("x17"), 0);
    EXPECT_EQ(ReadDecimal(""), 0);
    EXPECT_EQ(ReadDecimal("*"), 0);
    // This is one more than INT_MAX. The C standard leaves atoi undefined for such a value, so the
    // result is fixed here at the end of the range.
    EXPECT_EQ(ReadDecimal("2147483648"), INT_MAX);
}

}  // namespace
}  // namespace core

namespace {

// --max-size=SIZE anywhere among the switches: bytes, k/K or M (1024-based); anything else is
// one error line and no limit.
TEST(ParseStartOptions, MaxSizeIsReadAnywhereAndMalformedValuesAreErrors) {
    // bytes is optional because 0 is a valid value that differs from no limit. The separate error
    // flag is needed because a missing option and a malformed one both leave bytes empty.
    struct Case {
        const char* line;
        std::optional<uint64_t> bytes;
        bool error;
    };
    const Case cases[] = {
        {"--max-size=50000 /B 50 photo.jpg", 50000, false},
        {"/B 50 --max-size=50k photo.jpg", 50 * 1024, false},
        {"/B 50 photo.jpg --max-size=50K", 50 * 1024, false},
        {"/S 300 --max-size=2M /R 0 9 0 9 photo.jpg", 2 * 1024 * 1024, false},
        {"--max-size=0 photo.jpg", 0, false},
        {"/B 50 photo.jpg", std::nullopt, false},
        {"--max-size= photo.jpg", std::nullopt, true},
        {"--max-size photo.jpg", std::nullopt, true},
        {"--max-size=12x photo.jpg", std::nullopt, true},
        {"--max-size=5m photo.jpg", std::nullopt, true},
        {"--max-size=-5 photo.jpg", std::nullopt, true},
        {"--max-size=1.5M photo.jpg", std::nullopt, true},
        {"--max-size=99999999999999999999 photo.jpg", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const core::ParsedCommandLine parsed = core::ParseStartOptions(c.line);
        // 50k is 50 * 1024 = 51200 bytes. A number beyond 64 bits counts as malformed and gives no
        // limit, whereas /S and /Z stop at the ends of int.
        EXPECT_EQ(parsed.options.maxFileBytes, c.bytes);
        EXPECT_EQ(core::StartOptionsError(parsed.options).empty(), !c.error);
        // The option takes no following token: the image is still found.
        EXPECT_EQ(parsed.options.imageFile, "photo.jpg");
    }
    // Given, the limit replaces the stored one for the run only.
    core::ImageSession session;
    // The stored setting counts in KB and the option in bytes. After the call MaxFileBytes gives 7
    // * 1024 = 7168 from the option, while the stored 100 stays untouched and would apply again
    // without it.
    session.options.maxFileKB = 100;
    core::ApplyStartOptions(session, core::ParseStartOptions("--max-size=7k x.jpg").options);
    EXPECT_EQ(session.options.MaxFileBytes(), 7u * 1024);
    EXPECT_EQ(session.options.maxFileKB, 100u);
}

}  // namespace
