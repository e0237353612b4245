// File times: the modification time, and the creation time with its fallback where the file
// system records no birth time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "platform/file_times.h"
#include "scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kLongAgo = 893333333;  // 1998-04-23

void SetModificationTime(const fs::path& path, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Asked of the file system itself, independently of the code under test.
bool RecordsBirthTime(const fs::path& path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) == 0 &&
           (status.stx_mask & STATX_BTIME) != 0;
}

TEST(FileTimes, CreationTimeIsTheBirthTimeWhereRecordedElseTheModificationTime) {
    platform_test::ScratchFolder folder;
    const fs::path file = folder.Path() / "file";
    const int64_t before = std::time(nullptr);
    std::ofstream(file) << 'x';
    const int64_t after = std::time(nullptr);
    SetModificationTime(file, kLongAgo);

    EXPECT_EQ(FileModificationTime(file.string()), kLongAgo);
    const std::optional<int64_t> created = FileCreationTime(file.string());
    ASSERT_TRUE(created.has_value());
    if (RecordsBirthTime(file)) {
        // Born just now, whatever the modification time says.
        EXPECT_GE(*created, before - 1);
        EXPECT_LE(*created, after + 1);
    } else {
        EXPECT_EQ(*created, kLongAgo);
    }
}

TEST(FileTimes, MissingFilesHaveNoTimes) {
    platform_test::ScratchFolder folder;
    const std::string missing = (folder.Path() / "missing").string();
    EXPECT_FALSE(FileModificationTime(missing).has_value());
    EXPECT_FALSE(FileCreationTime(missing).has_value());
}

}  // namespace
}  // namespace platform
