// The state line's text and file.
#include "core/runs/state_line.h"

#include "core/runs/start_options.h"
#include "core_test_support.h"
#include "support/file_contents.h"
#include "support/private_devices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <string>

namespace core {
namespace {

using test_support::ReadBytes;
using testing_support::TempFolder;

// The second set gives each crop edge its own value, since with left and top both 0 a mix-up of
// those two would not show. The crop 12, 34, 560, 470 must come out as 12 560 34 470.
TEST(StateLine, FormatsCropRotationZoomSizeAndPosition) {
    ImageSession s;
    s.geometry.m_rcCrop = {0, 0, 1023, 767};
    s.adjustments.m_nRotation = -1;
    s.geometry.m_nZoom = 100;
    s.geometry.m_nOutputSize = 512;
    s.adjustments.m_nBlurPos = 10;
    EXPECT_EQ(FormatStateLine(s), "-r 0 1023 0 767 -f -1 -z 100 -s 512 -u 10");
    s.geometry.m_rcCrop = {12, 34, 560,
                           470};  // left, top, right, bottom; written left right top bottom
    s.adjustments.m_nRotation = 2;
    s.geometry.m_nZoom = 37;
    s.geometry.m_nOutputSize = 300;
    s.adjustments.m_nBlurPos = 3;
    EXPECT_EQ(FormatStateLine(s), "-r 12 560 34 470 -f 2 -z 37 -s 300 -u 3");
}

TEST(StateLine, ReadsBackAsTheSameValues) {
    ImageSession s;
    s.geometry.m_rcCrop = {12, 34, 560, 470};
    s.adjustments.m_nRotation = 0;
    s.geometry.m_nZoom = 37;
    s.geometry.m_nOutputSize = 300;
    s.adjustments.m_nBlurPos = 14;
    // The parser takes a whole command line, so a picture name follows the state, parted from the
    // blur number by the leading space.
    const auto parsed = ParseStartOptions(FormatStateLine(s) + " photo.jpg");
    EXPECT_EQ(parsed.mode, kStartRestore);
    EXPECT_EQ(parsed.options.restore, s.geometry.m_rcCrop);
    EXPECT_EQ(parsed.options.rotation, 0);
    EXPECT_EQ(parsed.options.zoom, 37);
    EXPECT_EQ(parsed.options.outputSize, 300);
    EXPECT_EQ(parsed.options.blurPosition, 14);
}

TEST(StateLine, LongestValuesStayWhole) {
    ImageSession s;
    // The smallest int is written as a subtraction because 2147483648 itself does not fit in an
    // int.
    s.geometry.m_rcCrop = {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
    s.adjustments.m_nRotation = s.geometry.m_nZoom = s.adjustments.m_nBlurPos = -2147483647 - 1;
    s.geometry.m_nOutputSize = 4294967295u;
    const std::string line = FormatStateLine(s);
    // The blur position comes last, so a cut line would lose it first: "-u " is 3 characters and
    // the number 11, together 14.
    EXPECT_EQ(line.substr(line.size() - 14), "-u -2147483648");
    // These values give 109 characters: 50 for the crop, 15 each for rotation, zoom and blur, and
    // 14 for the size.
    EXPECT_LT(line.size(), 180u);
}

TEST(StateFile, IsCreatedOrEmptiedAndEndsWithALineBreak) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.File("state.txt");
    {
        // The inner block closes the stream, so the old text is on disk before the state is
        // written over it.
        std::ofstream old(path);
        old << "an older and much longer line that must go\nsecond line\n";
    }
    ASSERT_TRUE(WriteStateFile(path, "-r 0 1023 0 767 -f -1 -z 100 -s 512 -u 10"));
    EXPECT_EQ(ReadBytes(path), "-r 0 1023 0 767 -f -1 -z 100 -s 512 -u 10\n");
    // The parent folder does not exist, and the writer must report that.
    EXPECT_FALSE(WriteStateFile(folder.File("missing/state.txt"), "x"));
    // A write the device refuses is a failure; a replaced state file keeps its mode.
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    // An empty path means no such device could be made here, and the check is left out.
    if (const auto device = test_support::MakeFullDevice(folder.path()); !device.empty()) {
        EXPECT_FALSE(WriteStateFile(device.string(), "x"));
    }
    ASSERT_TRUE(WriteStateFile(path, "-r 1 2 3 4 -f 0 -z 100 -s 64 -u 0"));
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // The mask drops the file type bits from st_mode and keeps the permission bits. With the
    // common umask 022 a newly created file would typically show 0644 instead.
    EXPECT_EQ(0600u, info.st_mode & 07777u);
}

}  // namespace
}  // namespace core
