// The Tip of the Day without its window: the time stamp layout, reading the tips file in pieces
// with comments and blank lines skipped, wrapping, and the three stored values across showings.
#include "core/errors/error_texts.h"
#include "platform/file_times.h"
#include "platform/settings_store.h"
#include "trimora/tip_of_the_day.h"
#include "trimora/tips_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using trimora::TipOfTheDay;

// Each test gets its own temporary folder and an in-memory settings store. The store outlives the
// TipOfTheDay objects made inside a test, so it plays the part of settings kept between program
// runs.
class TipsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvane-tips-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the string's own buffer, so pattern holds the
        // real folder name only after this call. The paths below must be derived afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / trimora::kTipsFileName).string();
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void Write(const std::string& contents) const {
        // The temporary stream is flushed and closed at the end of the statement, so the contents
        // are complete before a test opens the file. Truncating lets one test write several files
        // in turn.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << contents;
    }
    // One showing: construct (reading a tip), optionally step on, destroy (storing FilePos).
    std::vector<std::string> Show(int nextTips = 0) {
        TipOfTheDay tips(m_store, m_path, [this](const core::Error& error) {
            for (const std::string& text : core::ErrorTexts(error)) m_troubles.push_back(text);
        });
        // The result holds nextTips + 1 texts: Show(2) gives the tip read by the constructor and
        // two more.
        std::vector<std::string> shown{tips.TipText()};
        for (int i = 0; i < nextTips; ++i) {
            tips.ReadNextTip();
            shown.push_back(tips.TipText());
        }
        return shown;
    }

    std::filesystem::path m_folder;
    std::string m_path;
    platform::MemorySettingsStore m_store;
    std::vector<std::string> m_troubles;
};

// Only lines that start with neither a semicolon, a blank, a tab nor a line end are tips, which
// leaves three here. A tip's text keeps its line end.
constexpr const char* kThreeTips =
    "; a comment\n"
    "\n"
    "First tip.\n"
    " indented: a comment too\n"
    "\tso is this\n"
    "Second tip.\n"
    ";\n"
    "Third tip.\n";

TEST(TipTimeStamp, HasTheTwentyFourCharacterLayout) {
    struct Case {
        std::tm time;
        const char* expected;
    };
    // A one-digit day is padded with a blank, which keeps the length at 24. The weekday comes from
    // tm_wday as given: 31 July 2000 was a Monday, yet a tm_wday of 0 yields "Sun".
    const Case cases[] = {
        // tm: sec, min, hour, mday, mon, year since 1900, wday
        {{5, 4, 3, 15, 11, 126, 2, 0, 0, 0, nullptr}, "Tue Dec 15 03:04:05 2026"},
        {{0, 0, 0, 5, 0, 98, 1, 0, 0, 0, nullptr}, "Mon Jan  5 00:00:00 1998"},
        {{59, 59, 23, 31, 6, 100, 0, 0, 0, 0, nullptr}, "Sun Jul 31 23:59:59 2000"},
    };
    for (const Case& c : cases) {
        const std::string text = trimora::FormatTimeStamp(c.time);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.size(), 24u);
    }
    std::tm bad{};
    // tm_mon runs from 0 to 11, so 12 is the first value without a month name; the result is then
    // an empty string.
    bad.tm_mon = 12;
    EXPECT_EQ(trimora::FormatTimeStamp(bad), "");
}

TEST_F(TipsFolder, FirstShowingTakesTheFirstTipAndStoresWhereItStopped) {
    Write(kThreeTips);
    {
        // The inner scope ends the showing, so the destructor has stored FilePos before the checks
        // after it. The time stamp, in contrast, is already stored while the object lives.
        TipOfTheDay tips(m_store, m_path, nullptr);
        EXPECT_TRUE(tips.ShowAtStartup());
        EXPECT_EQ(tips.TipText(), "First tip.\n");
        EXPECT_TRUE(tips.CanReadNext());
        EXPECT_EQ(m_store.strings.at("TimeStamp").size(), 24u);
        EXPECT_EQ(m_store.ints.count("FilePos"), 0u);  // stored when the showing ends
    }
    // Skipped lines count towards the position: 12 + 1 + 11 = 24 bytes, the offset just behind the
    // first tip. The two indented comments after it are left for the next showing to skip.
    const std::string upToFirst = "; a comment\n\nFirst tip.\n";
    EXPECT_EQ(m_store.ints.at("FilePos"), static_cast<int>(upToFirst.size()));
    // Showing tips does not write StartUp; an absent value stays absent until StoreShowAtStartup
    // is called.
    EXPECT_EQ(m_store.ints.count("StartUp"), 0u);
}

TEST_F(TipsFolder, EachShowingGoesOnAndTheEndWrapsToTheFirstTip) {
    Write(kThreeTips);
    EXPECT_EQ(Show(), std::vector<std::string>{"First tip.\n"});
    EXPECT_EQ(Show(1), (std::vector<std::string>{"Second tip.\n", "Third tip.\n"}));
    // The previous showing stopped behind "Third tip.", at the end of the file, so this one finds
    // nothing more there and goes on from the top.
    EXPECT_EQ(Show(2), (std::vector<std::string>{"First tip.\n", "Second tip.\n", "Third tip.\n"}));
    EXPECT_TRUE(m_troubles.empty());
}

TEST_F(TipsFolder, AnotherCreationTimeStartsAtTheTop) {
    Write(kThreeTips);
    Show(1);
    // Show(1) stopped behind the second tip, so the stored position alone would lead to the third.
    // A stamp that differs from the file's makes that position void, and the file's own stamp
    // replaces it.
    m_store.strings["TimeStamp"] = "Mon Jan  5 00:00:00 1998";
    EXPECT_EQ(Show().front(), "First tip.\n");
    EXPECT_NE(m_store.strings["TimeStamp"], "Mon Jan  5 00:00:00 1998");
}

TEST_F(TipsFolder, StoredPositionBeyondTheEndShowsTheFirstTip) {
    Write(kThreeTips);
    Show();
    // A position past the end is handled like the end itself: the search wraps, and no trouble is
    // reported.
    m_store.ints["FilePos"] = 100000;
    EXPECT_EQ(Show().front(), "First tip.\n");
    EXPECT_TRUE(m_troubles.empty());
}

TEST_F(TipsFolder, PositionTheFileRefusesIsReportedAndShowsNothing) {
    Write(kThreeTips);
    Show();
    // A negative offset cannot be sought to. Unlike a position that is too large, it reaches the
    // error handler, once, and leaves the tip text empty.
    m_store.ints["FilePos"] = -5;
    EXPECT_EQ(Show().front(), "");
    EXPECT_EQ(m_troubles, std::vector<std::string>{"Trouble reading the tips file"});
}

// No file, or something that is no regular file in its place (a FIFO without a writer would
// block an ordinary open for good): all read as a missing file.
TEST_F(TipsFolder, MissingOrIrregularFileSaysSoAndStoresNoPosition) {
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"missing", [](const std::string&) {}},
        {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Clears what the previous case made, since neither mkfifo nor a new folder could take a
        // name that is in use.
        std::filesystem::remove_all(m_path);
        make(m_path);
        {
            TipOfTheDay tips(m_store, m_path, nullptr);
            EXPECT_EQ(tips.TipText(), trimora::kTipsMissingText);
            EXPECT_FALSE(tips.CanReadNext());
        }
        EXPECT_EQ(m_store.ints.count("FilePos"), 0u);
        EXPECT_EQ(m_store.strings.count("TimeStamp"), 0u);
    }
}

// Files without a single tip end the search instead of reading forever.
TEST_F(TipsFolder, FileWithoutTipsEndsTheSearch) {
    for (const char* contents : {"", "; only a comment\n\n  \n\t\n", "\n\n\n", "; no line end"}) {
        SCOPED_TRACE(contents);
        Write(contents);
        // Without a stamp each round counts as a first showing and starts at the top, whatever the
        // round before it stored.
        m_store.strings.erase("TimeStamp");
        TipOfTheDay tips(m_store, m_path, nullptr);
        EXPECT_EQ(tips.TipText(), trimora::kNoTipsText);
        EXPECT_FALSE(tips.CanReadNext());
        // Reading on is allowed even when CanReadNext is false; the search ends again with the
        // same text.
        tips.ReadNextTip();
        EXPECT_EQ(tips.TipText(), trimora::kNoTipsText);
    }
}

// The search that starts in the middle of such a file also ends, after one wrap.
TEST_F(TipsFolder, FileWithoutTipsEndsTheSearchFromAnyPosition) {
    Write("\n\n;\n\n");
    Show();
    // Offset 2 is the semicolon of this five-byte file. The search runs from there to the end,
    // wraps to offset 0 and gives up when it finds no tip there either.
    m_store.ints["FilePos"] = 2;
    EXPECT_EQ(Show().front(), trimora::kNoTipsText);
}

TEST_F(TipsFolder, LongLinesComeInPiecesOf999Characters) {
    const std::string first(999, 'a');
    // 500 + 1 + 498 = 999 characters, exactly one piece. The blank inside it does no harm, because
    // only the first character of a piece decides whether it is skipped.
    const std::string second = std::string(500, 'b') + ' ' + std::string(498, 'c');
    // This remainder begins a new piece, so its leading blank makes it a comment although it
    // stands in the middle of a line.
    const std::string third = " starts with a blank, so it is skipped";
    Write(first + second + third + "\nLast.\n");
    EXPECT_EQ(Show(2), (std::vector<std::string>{first, second, "Last.\n"}));
}

TEST_F(TipsFolder, WindowsLineEndsReadAsPlainOnes) {
    // The bare "\r\n" line must count as empty; with its carriage return kept, it would be taken
    // for a tip. With two tips in the file, the third read wraps to "One.".
    Write("; comment\r\n\r\nOne.\r\nTwo.\r\n");
    EXPECT_EQ(Show(2), (std::vector<std::string>{"One.\n", "Two.\n", "One.\n"}));
}

TEST_F(TipsFolder, StartUpValueDecidesAndCloseWritesIt) {
    Write(kThreeTips);
    struct Case {
        std::optional<int> stored;
        bool showAtStartup;
    };
    // The stored value is inverted: absent or 0 means show at startup, and any other number, such
    // as 7, means do not. StoreShowAtStartup(false) therefore writes 1.
    for (const Case& c :
         {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{7, false}}) {
        m_store.ints.erase("StartUp");
        if (c.stored) m_store.ints["StartUp"] = *c.stored;
        TipOfTheDay tips(m_store, m_path, nullptr);
        EXPECT_EQ(tips.ShowAtStartup(), c.showAtStartup);
    }
    TipOfTheDay tips(m_store, m_path, nullptr);
    tips.StoreShowAtStartup(false);
    EXPECT_EQ(m_store.ints.at("StartUp"), 1);
    tips.StoreShowAtStartup(true);
    EXPECT_EQ(m_store.ints.at("StartUp"), 0);
}

TEST_F(TipsFolder, CreationTimeOfTheOpenFileIsRecent) {
    Write(kThreeTips);
    const int fd = ::open(m_path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::optional<int64_t> created = platform::OpenFileBirthOrChangeTime(fd);
    ::close(fd);
    ASSERT_TRUE(created.has_value());
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The time is in seconds since the epoch; a minute of difference either way is tolerated.
    EXPECT_LE(std::abs(now - *created), 60);
    EXPECT_FALSE(platform::OpenFileBirthOrChangeTime(-1).has_value());
}

}  // namespace
