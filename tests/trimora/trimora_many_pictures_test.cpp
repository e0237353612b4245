// The built trimora program writing many pictures into one folder, without a display and with
// HOME and XDG_CONFIG_HOME inside the test's folder: a tree of mixed pictures, a text file and a
// damaged picture, converted with and without --recursive, and the cases that must write nothing.
#include "imaging_library.h"
#include "support/file_contents.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::JpegSize;
using test_support::ReadBytes;

std::vector<uint8_t> Pixels(unsigned w, unsigned h) {
    std::vector<uint8_t> rgb(size_t{w} * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 / 3);
    return rgb;
}

class ManyPictures : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/trimora_many_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home" / ".config");
        fs::create_directories(root_ / "in" / "sub");
        // a.png and a.bmp both become a.jpg.
        ASSERT_TRUE(ImgWritePng24(In("a.png").c_str(), Pixels(600, 400).data(), 600, 400, 0, 0));
        ASSERT_TRUE(ImgWriteBmp24(In("a.bmp").c_str(), Pixels(400, 600).data(), 400, 600));
        ASSERT_TRUE(ImgWriteJpeg(In("c.jpg").c_str(), Pixels(800, 600).data(), 800, 600, 90, 1, 0));
        ASSERT_TRUE(
            ImgWriteJpeg(In("sub/d.jpg").c_str(), Pixels(300, 900).data(), 300, 900, 90, 1, 0));
        std::ofstream(In("notes.txt")) << "not a picture\n";
        std::ofstream(In("broken.jpg")) << "\xFF\xD8\xFF\xE0 and then nothing of a JPEG";
        originals_ = Snapshot(root_ / "in");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string In(const std::string& name) const { return (root_ / "in" / name).string(); }

    test_support::ProgramRun Run(const std::vector<std::string>& arguments) {
        const std::string home = (root_ / "home").string();
        return test_support::RunProgram(
            TRIMORA_PROGRAM, arguments, root_,
            {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "PATH=/usr/bin:/bin"});
    }

    // Every file under `folder` (relative path -> bytes).
    static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
        return files;
    }

    // The originals are as they were, byte for byte; `written` lists what was added to in/.
    void ExpectOriginalsUntouched(const std::set<std::string>& written = {}) {
        std::map<std::string, std::string> now = Snapshot(root_ / "in");
        for (const std::string& name : written) EXPECT_EQ(now.erase(name), 1u) << name;
        EXPECT_EQ(now, originals_);
    }

    fs::path root_;
    std::map<std::string, std::string> originals_;
};

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

TEST_F(ManyPictures, ConvertsAFolderWithAndWithoutItsSubFolders) {
    struct Case {
        bool recursive;
        std::set<std::string> outputs;
        std::string summary;
    };
    const Case cases[] = {
        {false,
         {"a.jpg", "a-2.jpg", "c.jpg"},
         "trimora: 3 written, 1 skipped, 1 failed, 1 renamed, "},
        {true,
         {"a.jpg", "a-2.jpg", "c.jpg", "sub/d.jpg"},
         "trimora: 4 written, 1 skipped, 1 failed, 1 renamed, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recursive ? "recursive" : "flat");
        // A folder that does not exist yet is made, with its parents.
        const std::string out = c.recursive ? "new/deep/" : "flat/";
        std::vector<std::string> line = {"/B", "100", "/S", "128", "in", "/O", out};
        if (c.recursive) line.insert(line.begin(), "--recursive");
        const test_support::ProgramRun run = Run(line);
        EXPECT_EQ(run.exitCode, 1) << run.stdErr;  // the damaged picture
        EXPECT_EQ(NamesIn(root_ / out), c.outputs);
        for (const std::string& name : c.outputs) {
            const auto [w, h] = JpegSize(root_ / out / name);
            EXPECT_EQ(std::max(w, h), 128u) << name;
        }
        // a.bmp (portrait) comes first in the order of the names and keeps the plain name.
        EXPECT_LT(JpegSize(root_ / out / "a.jpg").first, 128u);
        EXPECT_EQ(JpegSize(root_ / out / "a-2.jpg").first, 128u);
        // One line for the damaged picture, as a one-picture run says it, then the summary.
        EXPECT_EQ(run.stdErr.rfind("trimora: in/broken.jpg: cannot be read (", 0), 0u)
            << run.stdErr;
        EXPECT_NE(run.stdErr.find("\n" + c.summary), std::string::npos) << run.stdErr;
        EXPECT_EQ(std::count(run.stdErr.begin(), run.stdErr.end(), '\n'), 2) << run.stdErr;
        EXPECT_EQ(run.stdErr.find('\r'), std::string::npos);  // no progress off a terminal
    }
    ExpectOriginalsUntouched();
}

// Run twice into a folder inside the tree: the second run does not take the first one's outputs.
TEST_F(ManyPictures, AnOutputFolderInsideTheTreeIsNotAnInput) {
    const std::vector<std::string> line = {"--recursive", "/B", "100", "/S",
                                           "64",          "in", "/O",  "in/out/"};
    for (int round = 0; round < 2; ++round) {
        const test_support::ProgramRun run = Run(line);
        EXPECT_EQ(run.exitCode, 1) << run.stdErr;
        EXPECT_NE(run.stdErr.find("trimora: 4 written, 1 skipped, 1 failed, 1 renamed"),
                  std::string::npos)
            << run.stdErr;
        EXPECT_EQ(NamesIn(root_ / "in" / "out"),
                  (std::set<std::string>{"a.jpg", "a-2.jpg", "c.jpg", "sub/d.jpg"}));
    }
    ExpectOriginalsUntouched({"out/a.jpg", "out/a-2.jpg", "out/c.jpg", "out/sub/d.jpg"});
}

TEST_F(ManyPictures, WritesNothingOverAnInputNorIntoOneFile) {
    // /O is the input folder: c.jpg would replace itself and is refused; a.png is written.
    const test_support::ProgramRun same =
        Run({"/B", "100", "/S", "64", "in/c.jpg", "in/a.png", "--keep-dates", "/O", "in/"});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_EQ(same.stdErr.rfind("trimora: in/c.jpg: not written: it is an input of this run", 0),
              0u)
        << same.stdErr;
    EXPECT_NE(same.stdErr.find("trimora: 1 written, 0 skipped, 1 failed, "), std::string::npos);
    ExpectOriginalsUntouched({"a.jpg"});
    // --keep-dates: the output has its source's modification time.
    EXPECT_EQ(fs::last_write_time(In("a.jpg")), fs::last_write_time(In("a.png")));

    // Several pictures and /O naming a file (or no /O at all): one line, nothing written.
    // The captured streams aside.
    const auto files = [this] {
        std::set<std::string> names = NamesIn(root_);
        names.erase(".stderr");
        names.erase(".stdout");
        return names;
    };
    const std::set<std::string> before = files();
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"/B", "100", "in/c.jpg", "in/a.png", "/O", "one.jpg"},
          std::vector<std::string>{"/B", "100", "in/c.jpg", "in/a.png"}}) {
        const test_support::ProgramRun run = Run(line);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.stdErr,
                  "trimora: /O names one file but 2 pictures were given; name a folder (ending "
                  "in /) to write them all\n");
    }
    EXPECT_EQ(files(), before);
}

// Ctrl+C in the middle of a run: the pictures in progress are finished, no other one starts,
// every file in the folder is a whole picture, and the summary says the run was interrupted.
TEST_F(ManyPictures, SigintStopsAfterThePicturesInProgress) {
    constexpr int kPictures = 80;
    ASSERT_TRUE(ImgWritePng24(In("big.png").c_str(), Pixels(2000, 1500).data(), 2000, 1500, 0, 0));
    fs::create_directories(root_ / "many");
    for (int i = 0; i < kPictures; ++i)
        fs::copy_file(In("big.png"), root_ / "many" / ("p" + std::to_string(i) + ".png"));
    const fs::path out = root_ / "out";
    const fs::path errors = root_ / "errors.txt";

    const pid_t child = fork();
    if (child == 0) {
        // An ignored SIGINT would be inherited; the program is started as a shell starts it.
        signal(SIGINT, SIG_DFL);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, 2) < 0 || chdir(root_.c_str()) != 0) _exit(127);
        const std::string home = "HOME=" + (root_ / "home").string();
        const std::string config = "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string();
        const char* const argv[] = {TRIMORA_PROGRAM, "--jobs=1", "/B",   "100",  "/S", "64",
                                    "many",          "/O",       "out/", nullptr};
        const char* const envp[] = {home.c_str(), config.c_str(), "PATH=/usr/bin:/bin", nullptr};
        execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Once the first picture is written, the run is in the middle of its work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ignored;
    while (!fs::exists(out / "p0.jpg", ignored) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);

    const std::string stdErr = ReadBytes(errors);
    EXPECT_EQ(stdErr.rfind("trimora: interrupted, ", 0), 0u) << stdErr;
    const std::set<std::string> names = NamesIn(out);
    EXPECT_GE(names.size(), 1u);
    EXPECT_LT(names.size(), static_cast<size_t>(kPictures));
    EXPECT_NE(stdErr.find(" not started, "), std::string::npos) << stdErr;
    for (const std::string& name : names) {
        EXPECT_EQ(name.front(), 'p') << name;  // no temporary file left behind
        EXPECT_EQ(JpegSize(out / name), (std::pair{64u, 48u})) << name;
    }
}

}  // namespace
