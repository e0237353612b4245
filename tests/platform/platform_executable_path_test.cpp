// Where the running program lives.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/executable_path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisTestProgramAndItsFolderWithoutTrailingSeparator) {
    const std::string path = ExecutablePath();
    // Ties the test to the name its binary is built under.
    EXPECT_EQ(fs::path(path).filename(), "platform_unit_test");
    // Compares the files themselves, following links, so the two paths need not be spelled alike.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(ExecutableDirectory(), fs::path(path).parent_path().string());
    EXPECT_FALSE(ExecutableDirectory().ends_with('/'));
}

}  // namespace
}  // namespace platform
