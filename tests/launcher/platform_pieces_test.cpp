// The platform pieces the launchers rely on: the executable's folder and file times.
#include <gtest/gtest.h>

#include <ctime>

#include "launch_support.h"
#include "platform/executable_path.h"
#include "platform/file_times.h"

namespace launcher_test {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisTestProgramAndItsFolderWithoutTrailingSeparator) {
    const std::string path = platform::ExecutablePath();
    EXPECT_EQ(fs::path(path).filename(), "launcher_unit_test");
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(platform::ExecutableDirectory(), fs::path(path).parent_path().string());
    EXPECT_FALSE(platform::ExecutableDirectory().ends_with('/'));
}

TEST(FileTimes, ModificationTimeAndCreationTimeWithItsFallback) {
    TemporaryFolder folder;
    const fs::path file = folder.Path() / "file";
    const std::time_t before = std::time(nullptr);
    WriteText(file, "x");
    SetModificationTime(file, 893333333);

    EXPECT_EQ(platform::FileModificationTime(file.string()), 893333333);
    // Either the file system's birth time (just now) or, without one, the modification time.
    const std::optional<int64_t> created = platform::FileCreationTime(file.string());
    ASSERT_TRUE(created.has_value());
    EXPECT_TRUE(*created == 893333333 || *created >= before - 1) << *created;

    EXPECT_FALSE(platform::FileModificationTime((folder.Path() / "missing").string()).has_value());
    EXPECT_FALSE(platform::FileCreationTime((folder.Path() / "missing").string()).has_value());
}

}  // namespace
}  // namespace launcher_test
