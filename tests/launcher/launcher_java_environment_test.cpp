// The environment step: class-path list, JIT replacement around the cut-off, and what the
// process and its children see afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "launch_support.h"
#include "launcher/java_environment.h"
#include "recording_message_boxes.h"

namespace launcher_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how the launcher prepares for Java: the class-path list it builds, its replacement of
// symcjit.dll by newsymcjit.dll depending on the modification time, and the environment it leaves
// behind. The tests that touch files lay them out in a fresh temporary folder, call the launcher
// function on it, and then look at the files and the recorded message boxes. The JIT situations
// are rows of a table that run through one parameterised test. The last test changes the
// environment of the test process itself and therefore removes CLASSPATH at its end.
TEST(ClassPathList, FiveEntriesInOrderWithoutNormalising) {
    EXPECT_EQ(launcher::BuildClassPathList("/opt/runtime/bin", launcher::QuoxelProfile()),
              "/opt/runtime/bin/../lib/classes.jar:/opt/runtime/bin/../lib/rt.jar:"
              "/opt/runtime/bin/../Quoxel/Quoxel.jar:/opt/runtime/bin/../lib/i18n.jar:"
              "/opt/runtime/bin/../lib/classes.zip");
    EXPECT_EQ(launcher::BuildClassPathList("/rt/bin", launcher::ZendrelProfile()),
              "/rt/bin/../lib/classes.jar:/rt/bin/../lib/rt.jar:/rt/bin/../Zendrel/Zendrel.jar:"
              "/rt/bin/../lib/i18n.jar:/rt/bin/../lib/classes.zip");
}

// The slash belongs to the part that is appended, so the entries stay absolute even when the
// folder is an empty string.
TEST(ClassPathList, LauncherAtTheRootHasAnEmptyDirectory) {
    EXPECT_EQ(launcher::BuildClassPathList("", launcher::QuoxelProfile()),
              "/../lib/classes.jar:/../lib/rt.jar:/../Quoxel/Quoxel.jar:/../lib/i18n.jar:"
              "/../lib/classes.zip");
}

// Finding this time on symcjit.dll afterwards shows that the new file kept its own time when it
// took over the name.
constexpr int64_t kNewJitTime = 900000000;

// One row of the table: the files laid out beforehand, the profile used and the outcome.
// jitIsFolder has an effect only when jitTime is set.
struct JitCase {
    const char* name;
    std::optional<int64_t> jitTime;  // none: no symcjit.dll
    bool jitIsFolder;                // a symcjit.dll that cannot be deleted
    bool withNewJit;
    bool zendrel;
    const char* expectedCaption;  // nullptr: no message
    bool expectReplaced;
};

// GoogleTest finds this by its name and signature and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const JitCase& c, std::ostream* out) { *out << c.name; }

class ReplaceOldJitDllTest : public ::testing::TestWithParam<JitCase> {};

TEST_P(ReplaceOldJitDllTest, ReplacesOnlyAnOutdatedJit) {
    const JitCase& c = GetParam();
    TemporaryFolder folder;
    const fs::path jit = folder.Path() / "symcjit.dll";
    const fs::path newJit = folder.Path() / "newsymcjit.dll";
    if (c.jitTime) {
        if (c.jitIsFolder) {
            fs::create_directory(jit);
            // Removing a directory with a plain delete fails while it has an entry, which provokes
            // the delete error without relying on permissions.
            WriteText(jit / "keeps the folder non-empty", "");
        } else {
            WriteText(jit, "old jit");
        }
        // The time is set last, because writing the file, or creating an entry inside the folder,
        // would change it again.
        SetModificationTime(jit, *c.jitTime);
    }
    if (c.withNewJit) {
        WriteText(newJit, "new jit");
        SetModificationTime(newJit, kNewJitTime);
    }
    const launcher::LauncherProfile& profile =
        c.zendrel ? launcher::ZendrelProfile() : launcher::QuoxelProfile();

    // The recorder is not passed to the call below, so it has to exist before it.
    RecordingMessageBoxes boxes;
    launcher::ReplaceOldJitDll(profile, folder.Path().string());

    if (c.expectedCaption == nullptr) {
        EXPECT_THAT(boxes.shown, IsEmpty());
    } else {
        // The missing file and the failed delete differ in the caption; the text after it is the
        // same, and exactly one box is expected.
        EXPECT_THAT(boxes.shown, ElementsAre(std::string(c.expectedCaption) + ": " +
                                             launcher::OutdatedJitMessage(profile)));
    }
    EXPECT_TRUE(boxes.allWarningsWithOk);
    if (c.expectReplaced) {
        EXPECT_EQ(ReadText(jit), "new jit");
        EXPECT_EQ(ModificationTime(jit), kNewJitTime);
        EXPECT_FALSE(fs::exists(newJit));
    } else {
        // Without a replacement both names must be as they were laid out, also after a failed
        // delete.
        EXPECT_EQ(fs::exists(newJit), c.withNewJit);
        EXPECT_EQ(fs::exists(jit), c.jitTime.has_value());
        if (c.jitTime) {
            EXPECT_EQ(ModificationTime(jit), *c.jitTime);
        }
    }
}

constexpr int64_t kCutoff = launcher::JitCutoffTime;
// 2038-01-19 03:14:13 UTC: beyond the signed 32-bit range, so it wraps to a negative count.
constexpr int64_t kPast32Bits = (int64_t{1} << 31) + 5;

// The cut-off is inclusive: a file with exactly that time is replaced, one a second younger stays.
// An absent symcjit.dll is no reason to install the new one. The wrapped time 2^31 + 5 becomes
// -2147483643 in 32 bits, so it counts as old and is replaced. The lambda turns the row names into
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceOldJitDllTest,
    ::testing::Values(
        JitCase{"AtCutoff", kCutoff, false, true, false, nullptr, true},
        JitCase{"OneSecondAfterCutoff", kCutoff + 1, false, true, false, nullptr, false},
        JitCase{"LongBefore", 0, false, true, false, nullptr, true},
        JitCase{"NewJitMissing", kCutoff, false, false, false, "3D Quoxel - New DLL missing",
                false},
        JitCase{"NewJitMissingZendrel", kCutoff, false, false, true, "3D Zendrel - New DLL missing",
                false},
        JitCase{"JitAbsent", std::nullopt, false, true, false, nullptr, false},
        JitCase{"JitAbsentNoNewJit", std::nullopt, false, false, false, nullptr, false},
        JitCase{"DeleteFails", kCutoff, true, true, false, "3D Quoxel - Error on Delete", false},
        JitCase{"DeleteFailsZendrel", kCutoff, true, true, true, "3D Zendrel - Error on Delete",
                false},
        JitCase{"TimeWrapsPast32Bits", kPast32Bits, false, true, false, nullptr, true}),
    [](const ::testing::TestParamInfo<JitCase>& info) { return std::string(info.param.name); });

TEST(OutdatedJitMessage, NamesTheProductTheJitAndTheMakerButNoAddress) {
    const std::string text = launcher::OutdatedJitMessage(launcher::ZendrelProfile());
    EXPECT_THAT(text,
                ::testing::StartsWith("3D Zendrel has detected an older version of symcjit.dll."));
    EXPECT_THAT(text, ::testing::HasSubstr("Kelvane"));
    EXPECT_THAT(text, ::testing::Not(::testing::ContainsRegex("www|http|://")));
}

// CLASSPATH set and JAVA_HOME gone, in this process and in a child it starts; the default class
// path of the start-up arguments replaced by a launcher-owned copy of the list.
TEST(PrepareJavaEnvironment, PublishesClassPathAndDropsJavaHome) {
    TemporaryFolder folder;
    ::setenv("JAVA_HOME", "/opt/some-java", 1);
    ::setenv("CLASSPATH", "/user/classes.jar", 1);
    char defaultClassPath[] = ".";
    // Passed by address below: the call is expected to redirect this pointer, not to write into
    // the array.
    char* classpath = defaultClassPath;

    RecordingMessageBoxes boxes;
    launcher::PrepareJavaEnvironmentIn(launcher::QuoxelProfile(), folder.Path().string(),
                                       &classpath);

    const std::string expected =
        launcher::BuildClassPathList(folder.Path().string(), launcher::QuoxelProfile());
    ASSERT_NE(classpath, nullptr);
    // Compares addresses, not texts.
    EXPECT_NE(classpath, defaultClassPath);
    EXPECT_EQ(std::string(classpath), expected);
    EXPECT_STREQ(std::getenv("CLASSPATH"), expected.c_str());
    EXPECT_EQ(std::getenv("JAVA_HOME"), nullptr);
    EXPECT_THAT(boxes.shown, IsEmpty());

    // Run without arguments, env prints its environment; the empty set of changes hands on this
    // process's variables as they are.
    const ProgramResult child = RunProgram("/usr/bin/env", {}, {}, folder.Path());
    const std::vector<std::string> lines = Lines(child.out);
    EXPECT_THAT(lines, ::testing::Contains("CLASSPATH=" + expected));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("JAVA_HOME="))));

    // The environment holds its own copy: a later change of the list's storage leaves it alone.
    classpath[0] = 'X';
    EXPECT_STREQ(std::getenv("CLASSPATH"), expected.c_str());
    ::unsetenv("CLASSPATH");
}

}  // namespace
}  // namespace launcher_test
