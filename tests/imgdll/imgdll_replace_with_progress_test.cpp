// The sequence every writer and reader shares: the first report (0 of total) before the work,
// the last (total of total) after it, a cancel at either end or a failing step ending the
// operation with its code, and, for writers, the old file kept and nothing temporary left.
#include "codec_io/replace_with_progress.h"
#include "codec_test_support.h"

#include <utility>
#include <vector>

namespace {

using codec_test::FileBytes;
using codec_test::ScratchDir;
using codec_test::WriteBytes;
namespace fs = std::filesystem;

constexpr unsigned kRows = 10;
const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

// Records every progress report on this thread; answers "stop" at call `stopAt` (never at 0).
struct Reports {
    static inline thread_local std::vector<std::pair<unsigned, unsigned>> seen;
    static inline thread_local size_t stopAt = 0;
    static int Callback(unsigned done, unsigned total) {
        seen.emplace_back(done, total);
        return seen.size() == stopAt ? 0 : 1;
    }
    explicit Reports(size_t stop) {
        seen.clear();
        stopAt = stop;
        ImgSetProgressCallback(Callback);
    }
    ~Reports() { ImgSetProgressCallback(nullptr); }
};

// Writes the new bytes, reporting each row, and ends with `result`.
struct Encoder {
    int result = IMG_ERR_NONE;
    bool ran = false;
    int operator()(std::FILE* stream, imgdll::ProgressTicker& ticker) {
        ran = true;
        if (std::fwrite(kNew.data(), 1, kNew.size(), stream) != kNew.size()) {
            return IMG_ERR_FILE_WRITE;
        }
        for (unsigned row = 1; row < kRows; ++row) {
            if (!ticker.Tick(row)) return IMG_ERR_CANCELLED;
        }
        return result;
    }
};

// Reports of a write that nothing stops: (0, 10), each row, (10, 10).
size_t ReportsOfAWholeWrite() {
    ScratchDir dir;
    Reports reports(0);
    Encoder encoder;
    EXPECT_EQ(imgdll::ReplaceWithProgress(dir.File("out").c_str(), kRows, encoder), 1);
    return reports.seen.size();
}

TEST(ReplaceWithProgress, ASuccessfulWriteReportsFromZeroToTheTotalAndReplacesTheFile) {
    ScratchDir dir;
    const fs::path target = dir.File("picture.out");
    WriteBytes(target, kOld);
    Reports reports(0);
    Encoder encoder;
    EXPECT_EQ(imgdll::ReplaceWithProgress(target.c_str(), kRows, encoder), 1);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
    EXPECT_EQ(FileBytes(target), kNew);
    EXPECT_EQ(dir.Entries().size(), 1u);
    ASSERT_GE(reports.seen.size(), 2u);
    EXPECT_EQ(reports.seen.front(), std::make_pair(0u, kRows));
    EXPECT_EQ(reports.seen.back(), std::make_pair(kRows, kRows));
}

TEST(ReplaceWithProgress, EveryFailureKeepsTheOldFileAndLeavesNoTemporary) {
    const size_t whole = ReportsOfAWholeWrite();
    struct Case {
        const char* what;
        size_t stopAt;      // the progress call that answers "stop" (0: none)
        int encoderResult;  // what the encoder ends with when it runs to its end
        bool encoderRuns;
        int expected;
    };
    const Case cases[] = {
        {"cancelled at the first report", 1, IMG_ERR_NONE, false, IMG_ERR_CANCELLED},
        {"cancelled while encoding", 3, IMG_ERR_NONE, true, IMG_ERR_CANCELLED},
        {"cancelled at the last report", whole, IMG_ERR_NONE, true, IMG_ERR_CANCELLED},
        {"the encoder fails", 0, IMG_ERR_NO_MEMORY, true, IMG_ERR_NO_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const fs::path target = dir.File("picture.out");
        WriteBytes(target, kOld);
        Reports reports(c.stopAt);
        Encoder encoder{c.encoderResult};
        EXPECT_EQ(imgdll::ReplaceWithProgress(target.c_str(), kRows, encoder), 0);
        EXPECT_EQ(ImgGetLastError(), c.expected);
        EXPECT_EQ(encoder.ran, c.encoderRuns);
        EXPECT_EQ(FileBytes(target), kOld);
        EXPECT_EQ(dir.Entries().size(), 1u);
        // Nothing is reported after the answer to stop.
        if (c.stopAt != 0) {
            EXPECT_EQ(reports.seen.size(), c.stopAt);
        }
    }
}

TEST(ReplaceWithProgress, AnUnopenableTargetFailsBeforeAnyReport) {
    ScratchDir dir;
    Reports reports(0);
    Encoder encoder;
    EXPECT_EQ(imgdll::ReplaceWithProgress(dir.File("missing/out").c_str(), kRows, encoder), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_FILE_OPEN);
    EXPECT_FALSE(encoder.ran);
    EXPECT_TRUE(reports.seen.empty());
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(WithProgressIf, WithoutReportingTheWorkRunsWithoutATickerAndNothingIsReported) {
    Reports reports(1);  // would cancel at once if anything were reported
    for (const int result : {IMG_ERR_NONE, IMG_ERR_FILE_READ}) {
        bool ran = false;
        EXPECT_EQ(imgdll::WithProgressIf(false, kRows,
                                         [&](imgdll::ProgressTicker* ticker) {
                                             ran = true;
                                             EXPECT_EQ(ticker, nullptr);
                                             return result;
                                         }),
                  result);
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(reports.seen.empty());
}

}  // namespace
