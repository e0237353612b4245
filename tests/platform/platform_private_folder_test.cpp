// The private temporary folder: made fresh with mode 0700 inside its parent, never reused, and
// removed only when empty; the temporary root taken from the environment only when it is safe.
#include "platform/private_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using platform_test::ScratchFolder;

// Uses lstat, so a symbolic link reports its own mode and not its target's. A missing path gives
// 0, which S_ISDIR rejects.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    return status.st_mode;
}

TEST(PrivateFolder, IsNewOwnedAndClosedToOthers) {
    ScratchFolder scratch;
    const std::string parent = scratch.Path().string();
    const std::optional<std::string> first = platform::CreatePrivateFolder(parent, "preview-");
    // Same parent and prefix as the first call, but with a trailing slash: the parent is accepted
    // in both spellings and the result must still be a new folder.
    const std::optional<std::string> second =
        platform::CreatePrivateFolder(parent + "/", "preview-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Searching back from position 0 can match only at the start, so 0 means the path begins with
    // this text.
    EXPECT_EQ(first->rfind(parent + "/preview-", 0), 0u) << *first;
    // The closing slash is relied on by callers that append a file name directly, as the next test
    // does.
    EXPECT_EQ(first->back(), '/');
    EXPECT_TRUE(S_ISDIR(ModeOf(*first)));
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(ModeOf(*first) & 0777, 0700u);
    EXPECT_FALSE(platform::CreatePrivateFolder(parent + "/missing", "preview-"));
    EXPECT_FALSE(platform::CreatePrivateFolder("", "preview-"));
}

TEST(PrivateFolder, IsRemovedOnlyWhenEmpty) {
    ScratchFolder scratch;
    const std::optional<std::string> folder =
        platform::CreatePrivateFolder(scratch.Path().string(), "preview-");
    ASSERT_TRUE(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // removal is tried.
    std::ofstream(*folder + "left-behind.txt") << "kept";
    EXPECT_FALSE(platform::RemoveEmptyFolder(*folder));
    EXPECT_TRUE(std::filesystem::exists(*folder + "left-behind.txt"));
    std::filesystem::remove(*folder + "left-behind.txt");
    EXPECT_TRUE(platform::RemoveEmptyFolder(*folder));
    EXPECT_FALSE(std::filesystem::exists(*folder));
}

// Sets an environment variable for the test's duration.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        // Copied before setenv replaces the value, since getenv's pointer may then no longer be
        // valid.
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // An unset variable is told apart from an empty one, so it is unset again and not left as
        // "".
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(TemporaryRoot, TakesTheRuntimeFolderOnlyWhenPrivate) {
    ScratchFolder scratch;
    const std::string runtime = (scratch.Path() / "runtime").string();
    const std::string tmp = (scratch.Path() / "tmp").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::create_directory(tmp);
    ::chmod(runtime.c_str(), 0700);
    const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime);
    const ScopedEnvironment tmpDir("TMPDIR", tmp);
    EXPECT_EQ(platform::UserTemporaryRoot(), runtime);

    ::chmod(runtime.c_str(), 0755);  // others may enter: not private
    EXPECT_EQ(platform::UserTemporaryRoot(), tmp);

    // Stacks on runtimeDir for the same variable. Destruction in reverse order first restores the
    // runtime path, then the value from before the test.
    const ScopedEnvironment link("XDG_RUNTIME_DIR", (scratch.Path() / "link").string());
    // The target gets mode 0700 again below, so the link is the only reason left to refuse it.
    std::filesystem::create_directory_symlink(runtime, scratch.Path() / "link");
    ::chmod(runtime.c_str(), 0700);
    EXPECT_EQ(platform::UserTemporaryRoot(), tmp);  // a link is not the folder itself

    // With the runtime folder still a link and TMPDIR not absolute, neither variable is usable and
    // "/tmp" remains.
    const ScopedEnvironment relative("TMPDIR", "relative/tmp");
    EXPECT_EQ(platform::UserTemporaryRoot(), "/tmp");
}

}  // namespace
