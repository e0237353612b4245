// Many pictures into one folder: the plan (listing, names, collisions, refusals), the pool that
// converts it, and the run's summary and progress lines.
#include "core/runs/many_pictures.h"
#include "core/runs/many_pictures_command.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

namespace core {
namespace {

namespace fs = std::filesystem;
using testing_support::JpegSize;
using testing_support::TempFolder;
using testing_support::WriteTestJpeg;

// A small tree: two sources that both become "a.jpg", a text file, a damaged picture, a JPEG
// without extension and a sub-folder with one more picture.
class PlanTree : public testing::Test {
protected:
    // Every picture is written as a JPEG whatever its name says, and "photo" has no extension to
    // go by. The broken GIF has only its first bytes, yet the plans below list it, because
    // planning does not find out whether a picture can be decoded.
    void SetUp() override {
        root_ = folder_.path();
        fs::create_directories(root_ / "in" / "sub");
        ASSERT_TRUE(WriteTestJpeg((root_ / "in" / "a.png").string(), 8, 8));
        ASSERT_TRUE(WriteTestJpeg((root_ / "in" / "a.bmp").string(), 8, 8));
        ASSERT_TRUE(WriteTestJpeg((root_ / "in" / "b.jpg").string(), 8, 8));
        ASSERT_TRUE(WriteTestJpeg((root_ / "in" / "photo").string(), 8, 8));
        ASSERT_TRUE(WriteTestJpeg((root_ / "in" / "sub" / "c.jpg").string(), 8, 8));
        std::ofstream(root_ / "in" / "notes.txt") << "not a picture";
        std::ofstream(root_ / "in" / "broken.gif") << "GIF89a and nothing after";
    }

    TempFolder folder_;
    fs::path root_;
};

// Each row plans the same tree with other inputs. Nothing is converted, so the output paths are
// only names and the tree stays the same from row to row.
TEST_F(PlanTree, NamesOutputsAfterTheirSourcesAndCountsWhatItCannotTake) {
    struct Planned {
        std::string source, output;  // relative to the test's folder
        bool renamed;
    };
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        bool recursive;
        std::string output;
        std::vector<Planned> pictures;
        // A file that is no picture, like notes.txt, counts as skipped even when it is named
        // directly. A missing input or a refused output counts as a problem.
        size_t skipped, problems;
    };
    // Names are given out in list order: a.bmp comes first and gets a.jpg, so a.png becomes
    // a-2.jpg and is marked as renamed. An output's sub-folder is relative to the input that led
    // to it, so c.jpg lands in "out" when "in/sub" is named and in "out/sub" when it is reached
    // through "in". A source that is listed twice is planned twice.
    const Case cases[] = {
        {"folder, in the order of the names",
         {"in"},
         false,
         "out",
         {{"in/a.bmp", "out/a.jpg", false},
          {"in/a.png", "out/a-2.jpg", true},
          {"in/b.jpg", "out/b.jpg", false},
          {"in/broken.gif", "out/broken.jpg", false},
          {"in/photo", "out/photo.jpg", false}},
         1,
         0},
        {"recursive recreates the tree",
         {"in/sub", "in"},
         true,
         "out",
         {{"in/sub/c.jpg", "out/c.jpg", false},
          {"in/a.bmp", "out/a.jpg", false},
          {"in/a.png", "out/a-2.jpg", true},
          {"in/b.jpg", "out/b.jpg", false},
          {"in/broken.gif", "out/broken.jpg", false},
          {"in/photo", "out/photo.jpg", false},
          {"in/sub/c.jpg", "out/sub/c.jpg", false}},
         1,
         0},
        {"files as named, twice and missing",
         {"in/b.jpg", "in/notes.txt", "in/b.jpg", "in/gone.jpg"},
         false,
         "out",
         {{"in/b.jpg", "out/b.jpg", false}, {"in/b.jpg", "out/b-2.jpg", true}},
         1,
         1},
        // The output folder inside the tree is not walked: its pictures are not inputs.
        {"output folder inside the tree",
         {"in"},
         true,
         "in/sub",
         {{"in/a.bmp", "in/sub/a.jpg", false},
          {"in/a.png", "in/sub/a-2.jpg", true},
          {"in/b.jpg", "in/sub/b.jpg", false},
          {"in/broken.gif", "in/sub/broken.jpg", false},
          {"in/photo", "in/sub/photo.jpg", false}},
         1,
         0},
        // b.jpg would be written over itself: refused. a.png's output takes the next name.
        {"output folder is the input folder",
         {"in/b.jpg", "in/a.png"},
         false,
         "in",
         {{"in/a.png", "in/a.jpg", false}},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureListRequest request;
        for (const std::string& input : c.inputs)
            request.inputs.push_back((root_ / input).string());
        request.recursive = c.recursive;
        request.outputFolder = root_ / c.output;
        const PictureList list = PlanPictures(request);
        // This has to stop the test, because the loop below uses one index for both lists and
        // would read past the end of a shorter plan.
        ASSERT_EQ(list.pictures.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            EXPECT_EQ(list.pictures[i].source, root_ / c.pictures[i].source) << i;
            EXPECT_EQ(list.pictures[i].output, root_ / c.pictures[i].output) << i;
            EXPECT_EQ(list.pictures[i].renamed, c.pictures[i].renamed) << i;
        }
        EXPECT_EQ(list.skipped, c.skipped);
        EXPECT_EQ(list.problems.size(), c.problems);
    }
}

// A hard link in the output folder is the same file as the input it links to.
TEST_F(PlanTree, RefusesAnOutputThatIsAnInputUnderAnotherName) {
    // The folder must exist before a link can be made in it. The two paths differ as text, so
    // comparing names would not reveal that writing the output would overwrite the input.
    fs::create_directories(root_ / "out");
    fs::create_hard_link(root_ / "in" / "b.jpg", root_ / "out" / "b.jpg");
    PictureListRequest request;
    request.inputs = {(root_ / "in" / "b.jpg").string()};
    request.outputFolder = root_ / "out";
    const PictureList list = PlanPictures(request);
    EXPECT_TRUE(list.pictures.empty());
    ASSERT_EQ(list.problems.size(), 1u);
    // The problem names the output that was refused, not the source.
    EXPECT_EQ(list.problems[0].subject, (root_ / "out" / "b.jpg").string());
}

class Conversion : public testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path();
        for (int i = 0; i < 6; ++i) {
            // The widths run from 200 to 250 at a height of 120, so the width is the long side of
            // every picture.
            const fs::path source = root_ / ("p" + std::to_string(i) + ".jpg");
            ASSERT_TRUE(WriteTestJpeg(source.string(), 200 + 10 * i, 120));
            request_.inputs.push_back(source.string());
        }
        // The folder is only named here, not created; the test of a stopped run relies on that.
        request_.outputFolder = root_ / "out";
        // The lambda captures nothing and builds a new session on each call, so the pictures share
        // no state through it. With an output size of 64, a 200 x 120 source comes out 64 wide and
        // about 38 high.
        work_.makeSession = [] {
            ImageSession session = NewSession(kTrimora);
            StartOptions options;
            options.outputSize = 64;
            ApplyStartOptions(session, options);
            return session;
        };
    }

    TempFolder folder_;
    fs::path root_;
    PictureListRequest request_;
    PictureWork work_;
};

TEST_F(Conversion, EveryPictureOnItsOwnSessionWithReportsOneAtATime) {
    const PictureList list = PlanPictures(request_);
    ASSERT_EQ(list.pictures.size(), 6u);
    // `inside` counts the reports running at this moment. `fetch_add` returns the value before the
    // addition, so anything but 0 means that another report had not finished yet. Both variables
    // are atomic so that an overlap between threads is detected reliably.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<size_t> reported;
    // A default stop token has no stop source behind it, so this run cannot be interrupted.
    const ConversionCounts counts = ConvertPictures(
        list, work_, 3, std::stop_token{}, [&](const PlannedPicture&, const PictureReport& r) {
            if (inside.fetch_add(1) != 0) overlapped = true;
            // This plain vector has no lock of its own and depends on the very rule under test,
            // that reports come one at a time. The order is left open, so only the number of
            // entries is checked afterwards.
            reported.push_back(r.index);
            EXPECT_EQ(r.result, PictureReport::Result::Written) << r.index;
            inside.fetch_sub(1);
        });
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counts.written, 6u);
    EXPECT_EQ(counts.failed, 0u);
    EXPECT_EQ(reported.size(), 6u);
    for (const PlannedPicture& picture : list.pictures) {
        const auto [width, height] = JpegSize(picture.output);
        EXPECT_EQ(width, 64u) << picture.output;  // the long side
        EXPECT_LT(height, width) << picture.output;
    }
}

// The stop is requested before the call, so the result does not depend on timing. All six pictures
// must be counted as not started, and not even the output folder may appear.
TEST_F(Conversion, AStoppedRunStartsNoPicture) {
    const PictureList list = PlanPictures(request_);
    std::stop_source stop;
    stop.request_stop();
    const ConversionCounts counts =
        ConvertPictures(list, work_, 2, stop.get_token(), [](auto&, auto&) {});
    EXPECT_EQ(counts.written, 0u);
    EXPECT_EQ(counts.notStarted, 6u);
    EXPECT_FALSE(fs::exists(root_ / "out"));
}

TEST(ManyPicturesLines, SummaryAndProgress) {
    // The values are given by position, so a change in the order of the fields would change what
    // they mean.
    ManyPicturesSummary summary{5, 1, 2, 0, 0, false, 1.2};
    // Counts of zero for renamed and not started pictures are left out of the line; the second
    // summary sets both and they appear.
    EXPECT_EQ(SummaryLine("trimora", summary), "trimora: 5 written, 1 skipped, 2 failed, 1.2 s");
    summary.renamed = 1;
    summary.interrupted = true;
    summary.notStarted = 7;
    EXPECT_EQ(SummaryLine("tessaly", summary),
              "tessaly: interrupted, 5 written, 1 skipped, 2 failed, 1 renamed, 7 not started, "
              "1.2 s");
    // With no picture finished there is no rate to work out, so the line ends after the count.
    EXPECT_EQ(ProgressLine("trimora", 0, 48, 0.1), "trimora: 0/48 pictures");
    // Twelve pictures in 4 seconds make 3.0 per second, and the 36 still to do at that rate take
    // 12 seconds.
    EXPECT_EQ(ProgressLine("trimora", 12, 48, 4.0),
              "trimora: 12/48 pictures, 3.0 per second, 12 s left");
}

}  // namespace
}  // namespace core
