// CTrimoraApp's start-up: which settings are read and when, which values win, where they are
// written back, and the unattended modes that touch none of them.
#include "trimora/trimora_app.h"

#include "trimora/trimora_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace trimora {
namespace {

// Hands out a store that forwards to one MemorySettingsStore the test keeps.
class ForwardingStore final : public platform::SettingsStore {
public:
    // Keeps a reference and copies nothing, so the target must outlive every store handed out.
    explicit ForwardingStore(platform::MemorySettingsStore& target) : target_(target) {}
    using SettingsStore::ReadInt;
    using SettingsStore::ReadString;
    // The optional passes through unchanged, so a name that was never stored stays distinct from a
    // stored 0.
    std::optional<int> ReadInt(const std::string& name) override { return target_.ReadInt(name); }
    std::optional<std::string> ReadString(const std::string& name) override {
        return target_.ReadString(name);
    }
    void WriteInt(const std::string& name, int value) override { target_.WriteInt(name, value); }
    void WriteString(const std::string& name, const std::string& value) override {
        target_.WriteString(name, value);
    }
    // Nothing is held back here: each write has already reached the target, so there is nothing
    // left to push out.
    bool Flush() override { return true; }

private:
    // Not owned. The app may destroy the store it was given, and the test can still look at what
    // was written.
    platform::MemorySettingsStore& target_;
};

// What the window was asked to show, copied at the moment it is run. The -1 values are outside
// what the settings can hold, so a window that never ran cannot pass for one that saw real values.
struct WindowSeen {
    bool ran = false;
    int mode = -1;
    int quality = -1;
    bool progressive = false;
    int saveAs = -1;
    std::string inputDir;
    std::string imageFile;
    unsigned outputSize = 0;
};

// Replaces the app's stores, default folder and window with ones the test controls. A test fills
// `stored` and the window fields, runs InitInstance, then checks `seen` for what start-up loaded
// and the two stores for what was written back.
class StartUp : public testing::Test {
protected:
    // The lambdas capture `this` and look at the members when they are called, so a test may
    // change windowOpens or windowExitCode up to the InitInstance call. The services must not be
    // used after the fixture is gone.
    AppServices Services() {
        AppServices services;
        services.openStoredSettings = [this] { return std::make_unique<ForwardingStore>(stored); };
        services.openProfileSettings = [this] {
            return std::make_unique<ForwardingStore>(profile);
        };
        services.defaultFolder = [] { return std::string("/home/me/Desktop/"); };
        // The request is recorded before anything in it changes, so `seen` holds what start-up
        // chose and not what the window then set.
        services.runMainWindow = [this](MainWindowRequest& request) {
            seen.ran = true;
            seen.mode = request.mode;
            seen.quality = request.session.options.m_nQuality;
            seen.progressive = request.session.options.m_bProgressive;
            seen.saveAs = request.session.options.m_nSaveAs;
            seen.inputDir = request.session.files.m_strInputDir;
            seen.imageFile = request.session.files.m_strImageFile;
            seen.outputSize = request.session.geometry.m_nOutputSize;
            // Returns with windowOpened untouched. That flag, rather than the exit code, tells the
            // app whether there is anything to write back.
            if (!windowOpens) return 1;
            request.windowOpened = true;
            request.session.options.m_nQuality = qualityChosenInWindow;
            return windowExitCode;
        };
        return services;
    }

    platform::MemorySettingsStore stored;
    platform::MemorySettingsStore profile;
    WindowSeen seen;
    int windowExitCode = 0;
    bool windowOpens = true;
    // Differs from the qualities the tests store (70), pass on the command line (40) or get by
    // default (85), so a 77 in a store can only have come from the window.
    int qualityChosenInWindow = 77;
};

// Each name is followed by a space, the last one too. Tests compare the whole string, so a
// missing, repeated, extra or reordered write fails.
constexpr const char* kWriteOrder =
    "SaveAs Progressive Quality InputDir OutputDir Decimate PreviewSave KeepPictureInformation "
    "MaxFileKB ";

// Quality is a stored setting, so 70 beats the line's 40. The output size is not among the names
// in kWriteOrder, so the 300 from /S stands.
TEST_F(StartUp, StoredQualityWinsOverTheCommandLineWithoutH) {
    stored.ints["Quality"] = 70;
    stored.ints["Progressive"] = 1;
    CTrimoraApp app(Services());
    EXPECT_EQ(app.InitInstance("photo.jpg /Q 40 /S 300"), 0);
    EXPECT_TRUE(seen.ran);
    EXPECT_EQ(seen.mode, core::kStartInteractive);
    EXPECT_EQ(seen.quality, 70);
    EXPECT_TRUE(seen.progressive);
    EXPECT_EQ(seen.imageFile, "photo.jpg");
    EXPECT_EQ(seen.outputSize, 300u);
    // Written back to the stored settings, in the order of the table.
    EXPECT_EQ(stored.writeOrder, kWriteOrder);
    // 77 was set inside the window, so the write must come after the window returns and must take
    // the session's current value.
    EXPECT_EQ(stored.ints["Quality"], 77);
    EXPECT_EQ(profile.writeOrder, "");
}

TEST_F(StartUp, WithHTheCommandLineWinsAndTheProfileFileReceivesTheValues) {
    stored.ints["Quality"] = 70;
    stored.ints["SaveAs"] = 4;
    CTrimoraApp app(Services());
    EXPECT_EQ(app.InitInstance("photo.jpg /Q 40 /H 1234"), 0);
    EXPECT_EQ(seen.quality, 40);
    EXPECT_EQ(seen.saveAs, 1);  // no stored setting was read
    // Stronger than checking the values: the stored settings must not even be consulted and then
    // overruled.
    EXPECT_EQ(stored.reads, 0);
    EXPECT_EQ(stored.writeOrder, "");
    EXPECT_EQ(stored.ints["Quality"], 70);
    EXPECT_EQ(profile.writeOrder, kWriteOrder);
    EXPECT_EQ(profile.ints["Quality"], 77);
    EXPECT_FALSE(app.SettingsWereRead());
}

TEST_F(StartUp, EmptyLineReadsTheSettingsAndAbsentValuesTakeTheirDefaults) {
    stored.ints["SaveAs"] = 3;
    CTrimoraApp app(Services());
    EXPECT_EQ(app.InitInstance(""), 0);
    EXPECT_EQ(seen.mode, core::kStartEmpty);
    EXPECT_EQ(seen.saveAs, 3);
    EXPECT_EQ(seen.quality, 85);
    EXPECT_EQ(seen.inputDir, "/home/me/Desktop/");
    // The default folder becomes a stored value after the first run, because the write covers
    // every setting and not just those that changed.
    EXPECT_EQ(stored.strings["OutputDir"], "/home/me/Desktop/");
    // Exactly one pass of writes: filling in an absent value does not write it by itself, unlike
    // replacing one that is out of range.
    EXPECT_EQ(stored.writeOrder, kWriteOrder);
}

// The window's own values (the Tip of the Day's) go to the store the settings go back to.
TEST_F(StartUp, WindowKeepsItsValuesWhereTheSettingsGoBack) {
    struct Case {
        const char* commandLine;
        bool toStored;
    };
    for (const Case& c :
         {Case{"", true}, Case{"photo.jpg", true}, Case{"photo.jpg /H 77", false}}) {
        SCOPED_TRACE(c.commandLine);
        // Both stores belong to the fixture and live through the whole loop. Without clearing
        // them, a "StartUp" written by an earlier case would still be counted in the next one.
        stored = {};
        profile = {};
        AppServices services = Services();
        services.runMainWindow = [](MainWindowRequest& request) {
            // An empty openSettings ends the window with 1, which fails the exit code check below
            // instead of throwing from the call.
            if (!request.openSettings) return 1;
            request.openSettings()->WriteInt("StartUp", 1);
            request.windowOpened = true;
            return 0;
        };
        CTrimoraApp app(services);
        EXPECT_EQ(app.InitInstance(c.commandLine), 0);
        // "StartUp" is not one of the names in kWriteOrder, so only the window's own write can
        // have put it in a store.
        EXPECT_EQ(stored.ints.count("StartUp"), c.toStored ? 1u : 0u);
        EXPECT_EQ(profile.ints.count("StartUp"), c.toStored ? 0u : 1u);
    }
}

// The window opened and then ended with 1: the code is passed on, and the settings are still
// written.
TEST_F(StartUp, ExitCodeIsTheWindowsAndSettingsAreWrittenEvenAfterExit) {
    windowExitCode = 1;
    CTrimoraApp app(Services());
    EXPECT_EQ(app.InitInstance("photo.jpg"), 1);
    EXPECT_EQ(stored.writeOrder, kWriteOrder);
}

// The same exit code 1 as in the test above, but windowOpened stays unset, so neither store
// receives anything.
TEST_F(StartUp, AWindowThatCannotOpenWritesNoSettings) {
    windowOpens = false;
    CTrimoraApp app(Services());
    EXPECT_EQ(app.InitInstance("photo.jpg"), 1);
    EXPECT_EQ(stored.writeOrder, "");
    EXPECT_EQ(profile.writeOrder, "");
}

TEST_F(StartUp, UnattendedModesNeitherReadNorWriteSettingsNorOpenAWindow) {
    stored.ints["Quality"] = 3;
    for (const char* line :
         {"/B 100 /nonexistent/photo.jpg", "/R 0 10 0 10 /nonexistent/photo.jpg"}) {
        CTrimoraApp app(Services());
        // The complete output is compared below, so a second line or a different wording fails.
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.InitInstance(line), 1) << line;  // the image cannot be read
        // One line says why, and no message box was shown.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "trimora: /nonexistent/photo.jpg: cannot be read (Error on file open)\n")
            << line;
        EXPECT_EQ(app.StartMode() == core::kStartBatch || app.StartMode() == core::kStartRestore,
                  true);
        EXPECT_FALSE(seen.ran);
        EXPECT_EQ(stored.reads, 0);
        EXPECT_EQ(stored.writeOrder, "");
        EXPECT_EQ(profile.writeOrder, "");
    }
}

// A batch run with --max-size on a picture of pure noise (which does not compress): the file
// stays within the limit, by a lower quality, or, below what quality 20 reaches, by a smaller
// output that one line reports; a malformed size is one line and exit 1.
TEST_F(StartUp, BatchRunKeepsTheFileWithinMaxSize) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/trimora_max_size_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string picture = (folder / "in.bmp").string();
    std::vector<uint8_t> rgb(400 * 300 * 3);
    // A fixed seed gives the same noise on every run, so the compressed sizes do not vary between
    // runs.
    std::mt19937 random(3);
    for (uint8_t& b : rgb) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(ImgWriteBmp24(picture.c_str(), rgb.data(), 400, 300));
    const std::string out = (folder / "out.jpg").string();
    struct Case {
        std::string size;
        uint64_t limit;
        int exitCode;
        std::string line;  // what stderr must begin with; empty: nothing
        uint64_t minimum;  // the least the file may hold
    };
    // The minimum checks that the limit is put to use: for 60k the file may hold at most 61440
    // bytes and must hold at least 52224, so dropping the quality much too far fails. The other
    // cases set no lower bound.
    const Case cases[] = {
        {"60k", 60 * 1024, 0, "", 60 * 1024 * 85 / 100},
        {"2K", 2 * 1024, 0, "trimora: " + out + ": made ", 0},
        {"1M", 1024 * 1024, 0, "", 0},
        {"12x", 0, 1, "trimora: --max-size needs a size", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Clears the previous case's output, so that finding a file, or none, says something about
        // this run alone.
        std::filesystem::remove(out);
        CTrimoraApp app(Services());
        std::string line = "/S 400 --max-size=" + c.size;
        line += " /B 100 /O " + out;
        line += " " + picture;
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.InitInstance(line), c.exitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // A refused size must leave no output behind, and the size checks below have no file to
        // look at.
        if (c.exitCode != 0) {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(out));
        EXPECT_LE(std::filesystem::file_size(out), c.limit);
        EXPECT_GE(std::filesystem::file_size(out), c.minimum);
    }
    std::filesystem::remove_all(folder);
}

TEST(StoredSettings, ReadAndWriteTheStoredValues) {
    platform::MemorySettingsStore store;
    // Each number differs from the default the session would otherwise take (SaveAs 1, Quality 85,
    // Decimate 1 and so on), so a setting that is not read shows up.
    store.ints = {{"SaveAs", 6},     {"Progressive", 1}, {"Quality", 33},
                  {"Decimate", 0},   {"PreviewSave", 1}, {"KeepPictureInformation", 0},
                  {"MaxFileKB", 300}};
    store.strings = {{"InputDir", "/in/"}, {"OutputDir", "/out/"}};
    core::ImageSession session;
    ReadStoredSettings(session, store, "/desk/");
    EXPECT_EQ(session.options.m_nSaveAs, 6);
    EXPECT_TRUE(session.options.m_bProgressive);
    EXPECT_EQ(session.options.m_nQuality, 33);
    EXPECT_EQ(session.files.m_strInputDir, "/in/");
    EXPECT_EQ(session.files.m_strOutputDir, "/out/");
    EXPECT_FALSE(session.options.m_bDecimate);
    EXPECT_TRUE(session.options.m_bPreviewSave);
    EXPECT_FALSE(session.options.keepPictureInformation);
    // The stored number counts units of 1024 bytes: 300 gives 307200.
    EXPECT_EQ(session.options.MaxFileBytes(), 300u * 1024);
    platform::MemorySettingsStore copy;
    WriteStoredSettings(session, copy);
    // Comparing whole maps catches names written in excess as well as names left out.
    EXPECT_EQ(copy.ints, store.ints);
    EXPECT_EQ(copy.strings, store.strings);

    // Picture information is kept unless the setting says 0.
    platform::MemorySettingsStore empty;
    // The same session is used on purpose: its flag is false from the read above, so an absent
    // setting must actively set it to true and not just leave it alone.
    ReadStoredSettings(session, empty, "/desk/");
    EXPECT_TRUE(session.options.keepPictureInformation);
}

// Numbers outside what the program can use take their defaults and are written back so; values
// inside the range are read as they are and not written.
TEST(StoredSettings, OutOfRangeValuesTakeTheirDefaultsAndAreWrittenBack) {
    struct Case {
        const char* name;
        int stored;
        int readAs;  // the session's value, booleans as 0/1
        bool rewritten;
    };
    // The edges are what matter: SaveAs keeps 9 but not 0 or 10, and Quality keeps both 0 and 100.
    // A flag accepts just 0 and 1, so Progressive 7 falls back to 0 and is not taken as true.
    const Case cases[] = {
        {"SaveAs", 99, 1, true},     {"SaveAs", 0, 1, true},      {"SaveAs", -3, 1, true},
        {"SaveAs", 10, 1, true},     {"SaveAs", 1000, 1, true},   {"SaveAs", 9, 9, false},
        {"Quality", 500, 85, true},  {"Quality", -1, 85, true},   {"Quality", 100, 100, false},
        {"Quality", 0, 0, false},    {"Progressive", 7, 0, true}, {"Decimate", -1, 1, true},
        {"PreviewSave", 2, 0, true}, {"Decimate", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        platform::MemorySettingsStore store;
        // One name is set and the rest are absent. Absent names are not written on reading, so
        // writeOrder can be compared with this one name.
        store.ints[c.name] = c.stored;
        core::ImageSession session;
        ReadStoredSettings(session, store, "/desk/");
        // Keyed by setting name, so that one lookup serves every case whichever field it lands in.
        const std::map<std::string, int> read = {
            {"SaveAs", session.options.m_nSaveAs},
            {"Quality", session.options.m_nQuality},
            {"Progressive", session.options.m_bProgressive ? 1 : 0},
            {"Decimate", session.options.m_bDecimate ? 1 : 0},
            {"PreviewSave", session.options.m_bPreviewSave ? 1 : 0}};
        EXPECT_EQ(read.at(c.name), c.readAs);
        EXPECT_EQ(store.ints[c.name], c.rewritten ? c.readAs : c.stored);
        EXPECT_EQ(store.writeOrder, c.rewritten ? std::string(c.name) + " " : "");
    }
}

// Every output type comes back as it was stored: WebP (8) and AVIF (9) like the classic ones.
TEST(StoredSettings, OutputTypesAreKeptAsStored) {
    for (const int type : {1, 7, 8, 9}) {
        platform::MemorySettingsStore store;
        store.ints = {{"SaveAs", type}};
        core::ImageSession session;
        ReadStoredSettings(session, store, "/desk/");
        EXPECT_EQ(session.options.m_nSaveAs, type);
        // A fresh store, so the type found in it must have passed through the session and cannot
        // be left over from the input.
        platform::MemorySettingsStore copy;
        WriteStoredSettings(session, copy);
        EXPECT_EQ(copy.ints.at("SaveAs"), type);
    }
}

}  // namespace
}  // namespace trimora
