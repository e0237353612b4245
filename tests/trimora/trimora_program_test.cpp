// The built trimora program run without a display: QT_QPA_PLATFORM and DISPLAY are not in its
// environment, and HOME and XDG_CONFIG_HOME point into a temporary folder, so that the user's
// stored settings are never touched.
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "support/encoded_pictures.h"
#include "support/exiftool.h"
#include "support/file_contents.h"
#include "support/private_devices.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::JpegSize;
using test_support::ReadBytes;

bool WriteJpeg(const fs::path& path, unsigned w, unsigned h) {
    std::vector<uint8_t> rgb(size_t{w} * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t{y} * w + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
        }
    return ImgWriteJpeg(path.c_str(), rgb.data(), w, h, 90, 1, 0) != 0;
}

// The pixels of a JPEG file, empty when it cannot be read.
std::vector<uint8_t> JpegPixels(const fs::path& path, unsigned& w, unsigned& h) {
    const imgdll::OwnedHandle handle(ImgReadJpeg(path.c_str(), &w, &h));
    const imgdll::HandleLock bytes = handle.Lock();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A smooth, photo-like picture: gradients and slow waves, no edges finer than a few pixels.
std::vector<uint8_t> SmoothPicture(unsigned w, unsigned h) {
    std::vector<uint8_t> rgb(size_t{w} * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t{y} * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x / 40.0) * std::cos(y / 30.0));
        }
    return rgb;
}

bool WriteSmoothJpeg(const fs::path& path, unsigned w, unsigned h) {
    return ImgWriteJpeg(path.c_str(), SmoothPicture(w, h).data(), w, h, 90, 1, 0) != 0;
}

bool WriteSmoothPng(const fs::path& path, unsigned w, unsigned h) {
    return ImgWritePng24(path.c_str(), SmoothPicture(w, h).data(), w, h, 0, 0) != 0;
}

bool WriteSmoothBmp(const fs::path& path, unsigned w, unsigned h) {
    return ImgWriteBmp24(path.c_str(), SmoothPicture(w, h).data(), w, h) != 0;
}

struct RunResult {
    int exitCode = -1;
    std::string stdErr;
    std::string stdOut;
};

class Program : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/trimora_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        home_ = root_ / "home";
        config_ = home_ / ".config";
        work_ = root_ / "work";
        fs::create_directories(config_);
        fs::create_directories(work_);
        photo_ = work_ / "photo.jpg";
        ASSERT_TRUE(WriteJpeg(photo_, 1024, 768));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Runs trimora with `arguments` in the work folder and the isolated environment.
    // `extra` adds variables to that environment.
    RunResult Run(const std::vector<std::string>& arguments, const fs::path& home = {},
                  const std::vector<std::string>& extra = {}) {
        const fs::path useHome = home.empty() ? home_ : home;
        std::vector<std::string> environment = {"HOME=" + useHome.string(),
                                                "XDG_CONFIG_HOME=" + (useHome / ".config").string(),
                                                "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        const test_support::ProgramRun run =
            test_support::RunProgram(TRIMORA_PROGRAM, arguments, work_, environment);
        return {run.exitCode, run.stdErr, run.stdOut};
    }

    void WriteStoredSettings(const fs::path& home, const std::string& values) {
        fs::create_directories(home / ".config" / "Kelvane");
        std::ofstream(home / ".config" / "Kelvane" / "3DZendrel.conf") << "[Trimora]\n" << values;
    }

    fs::path root_, home_, config_, work_, photo_;
};

TEST_F(Program, HelpAndVersionAnswerAloneAndExitZero) {
    for (const char* word : {"--help", "-h", "-?"}) {
        const RunResult help = Run({word});
        EXPECT_EQ(help.exitCode, 0) << word;
        EXPECT_EQ(help.stdOut.rfind("Usage: trimora [switches] [image]\n", 0), 0u) << word;
        EXPECT_NE(help.stdOut.find("/B n"), std::string::npos);
        EXPECT_EQ(help.stdErr, "");
    }
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.stdOut, "Trimora 1.0\n");

    // Beside other arguments -h is the owner-window switch: this is a batch run.
    const RunResult batch = Run({"-h", "5", "/B", "100", "photo.jpg", "/O", "out.jpg"});
    EXPECT_EQ(batch.exitCode, 0);
    EXPECT_EQ(batch.stdOut, "");
    EXPECT_TRUE(fs::exists(work_ / "out.jpg"));
}

TEST_F(Program, BatchRunWritesAJpegOfTheOutputSizeWhateverTheStoredTypeSays) {
    WriteStoredSettings(home_, "SaveAs=4\n");
    const RunResult run = Run({"/B", "100", "/S", "256", photo_.string(), "/O", "out.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_EQ(run.stdErr, "");
    EXPECT_EQ(ReadBytes(work_ / "out.bmp").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(JpegSize(work_ / "out.bmp"), (std::pair{256u, 192u}));
}

TEST_F(Program, BatchRunWithoutOutputFileWritesFileoutJpgInTheCurrentFolder) {
    const RunResult run = Run({"/B", "100", "/S", "300", "photo.jpg"});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_EQ(JpegSize(work_ / "fileout.jpg"), (std::pair{300u, 225u}));
}

// A restore run writes the state line's crop at its full size: the output's pixels are the
// source's pixels inside the crop rectangle, turned as the line says.
TEST_F(Program, RestoreRunReproducesTheStateLine) {
    const fs::path photo = work_ / "smooth.jpg";
    ASSERT_TRUE(WriteSmoothJpeg(photo, 1024, 768));
    unsigned sourceWidth = 0, sourceHeight = 0;
    const std::vector<uint8_t> source = JpegPixels(photo, sourceWidth, sourceHeight);
    ASSERT_EQ(source.size(), size_t{1024} * 768 * 3);

    // The crop is columns 100..611 and rows 200..583 (512 x 384), output long side 512.
    struct Case {
        const char* turn;
        unsigned width, height;
        // The source pixel an output pixel shows.
        std::pair<unsigned, unsigned> (*sourceOf)(unsigned x, unsigned y);
    };
    const Case cases[] = {
        {"-1", 512, 384,
         [](unsigned x, unsigned y) {
             return std::pair{100 + x, 200 + y};
         }},
        // A quarter turn clockwise: the output's columns are the crop's rows from the bottom.
        {"0", 384, 512,
         [](unsigned x, unsigned y) {
             return std::pair{100 + y, 583 - x};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        const RunResult run = Run({"-r", "100", "611", "200", "583", "-f", c.turn, "-z", "100",
                                   "-s", "512", "-u", "10", photo.string(), "/O", "restored.jpg"});
        ASSERT_EQ(run.exitCode, 0) << run.stdErr;
        unsigned w = 0, h = 0;
        const std::vector<uint8_t> output = JpegPixels(work_ / "restored.jpg", w, h);
        ASSERT_EQ(std::pair(w, h), std::pair(c.width, c.height));
        ASSERT_EQ(output.size(), size_t{w} * h * 3);
        // Both files are JPEGs, so the pixels agree within the codec's loss, and best exactly
        // where the crop says: the same comparison one pixel off in any direction is worse.
        const auto meanDifference = [&](int dx, int dy) {
            long total = 0;
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) {
                    const auto [sx, sy] = c.sourceOf(x, y);
                    const size_t at = (size_t(int(sy) + dy) * 1024 + size_t(int(sx) + dx)) * 3;
                    for (size_t k = 0; k < 3; ++k)
                        total += std::abs(int{output[(size_t{y} * w + x) * 3 + k]} -
                                          int{source[at + k]});
                }
            return static_cast<double>(total) / (static_cast<double>(w) * h * 3);
        };
        const double exact = meanDifference(0, 0);
        EXPECT_LT(exact, 2.0);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) {
                    EXPECT_GT(meanDifference(dx, dy), exact) << dx << "," << dy;
                }
    }
}

TEST_F(Program, PathsWithSpacesSurviveTheCommandLine) {
    fs::create_directories(work_ / "my pictures" / "out dir");
    fs::copy_file(photo_, work_ / "my pictures" / "a photo.jpg");
    const RunResult run = Run({"/B", "100", (work_ / "my pictures" / "a photo.jpg").string(), "/O",
                               (work_ / "my pictures" / "out dir" / "small copy.jpg").string()});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_EQ(JpegSize(work_ / "my pictures" / "out dir" / "small copy.jpg"),
              (std::pair{256u, 192u}));
}

TEST_F(Program, AFailedRunEndsWithExitCode1AndOneLineSayingWhy) {
    std::ofstream(work_ / "broken.jpg") << "this is no picture";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const std::string photo = photo_.string();
    const Case cases[] = {
        {{"/B", "100", "missing.jpg", "/O", "out.jpg"},
         "trimora: missing.jpg: cannot be read (Error on file open)\n"},
        {{"/B", "100", "broken.jpg", "/O", "out.jpg"},
         "trimora: broken.jpg: cannot be read (Bad jpg file)\n"},
        {{"/R", "0", "10", "0", "10", "missing.jpg", "/O", "out.jpg"},
         "trimora: missing.jpg: cannot be read (Error on file open)\n"},
        {{"/B", "100", photo, "/O", "no/such/folder/out.jpg"},
         "trimora: no/such/folder/out.jpg: cannot be written (Error on file open)\n"},
        {{"/R", "0", "10", "0", "10", photo, "/O", "no/such/folder/out.jpg"},
         "trimora: no/such/folder/out.jpg: cannot be written (Error on file open)\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_EQ(run.stdErr, c.line);
        EXPECT_EQ(run.stdOut, "");
    }
    EXPECT_FALSE(fs::exists(work_ / "out.jpg"));
}

// Arguments are the words the shell gave: an empty one is a value (an empty /O is an error),
// and a double quote inside one is an ordinary character.
TEST_F(Program, ArgumentsAreWordsAsTheShellGaveThem) {
    const RunResult empty = Run({"/O", "", "-s", "64", photo_.string()});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.stdErr, "trimora: /O names no output file\n");
    EXPECT_FALSE(fs::exists(work_ / "-s"));
    const RunResult emptyBatch = Run({"/B", "100", photo_.string(), "/O", ""});
    EXPECT_EQ(emptyBatch.exitCode, 1);
    EXPECT_EQ(emptyBatch.stdErr, "trimora: /O names no output file\n");
    EXPECT_FALSE(fs::exists(work_ / "fileout.jpg"));

    const RunResult quoted = Run({"/B", "100", "/S", "64", photo_.string(), "/O", "x\"y.jpg"});
    EXPECT_EQ(quoted.exitCode, 0) << quoted.stdErr;
    EXPECT_EQ(JpegSize(work_ / "x\"y.jpg"), (std::pair{64u, 48u}));
}

// Every numeric switch at the ends of the int range and past them: the run ends normally (or
// with one line), never by a signal or an overflow the sanitizers see.
TEST_F(Program, NumericSwitchesAtAndBeyondTheIntRange) {
    const std::vector<std::string> values = {"2147483647", "-2147483648",          "214748375",
                                             "-214748375", "99999999999999999999", "-1"};
    for (const char* letter : {"/S", "/Z", "/U", "/F", "/Q", "/C"}) {
        for (const std::string& value : values) {
            SCOPED_TRACE(std::string(letter) + " " + value);
            const RunResult batch = Run({"/B", "100", letter, value, "photo.jpg", "/O", "b.jpg"});
            const RunResult restore =
                Run({"/R", "0", "1023", "0", "767", letter, value, "photo.jpg", "/O", "r.jpg"});
            for (const RunResult& run : {batch, restore}) {
                EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
                EXPECT_LE(std::count(run.stdErr.begin(), run.stdErr.end(), '\n'), 1) << run.stdErr;
                EXPECT_EQ(run.stdErr.find("Bad user param"), std::string::npos) << run.stdErr;
            }
        }
    }
    for (const char* value : {"214748375", "2147483647", "-2147483648"}) {
        const RunResult run = Run(
            {"/R", "0", "1023", "0", "767", "/U", value, "/S", "128", "photo.jpg", "/O", "u.jpg"});
        EXPECT_EQ(run.exitCode, 0) << value << " " << run.stdErr;
        EXPECT_EQ(JpegSize(work_ / "u.jpg"), (std::pair{128u, 96u})) << value;
    }
    const RunResult corners = Run({"/R", "-2147483648", "2147483647", "-2147483648", "2147483647",
                                   "photo.jpg", "/O", "c.jpg"});
    EXPECT_TRUE(corners.exitCode == 0 || corners.exitCode == 1) << corners.exitCode;
}

// Nothing read before the work may block: a FIFO without a writer in the place of the picture or
// of the settings file is refused at once.
TEST_F(Program, AFifoInPlaceOfAnInputIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((work_ / "pipe.jpg").c_str(), 0600), 0);
    const RunResult batch = Run({"/B", "100", "pipe.jpg", "/O", "out.jpg"});
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.stdErr, "trimora: pipe.jpg: cannot be read (Error on file open)\n");
    const RunResult restore = Run({"/R", "0", "9", "0", "9", "pipe.jpg", "/O", "out.jpg"});
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_EQ(restore.stdErr, "trimora: pipe.jpg: cannot be read (Error on file open)\n");

    // The window's start-up reads the stored settings before it finds no display.
    fs::create_directories(config_ / "Kelvane");
    const fs::path settings = config_ / "Kelvane" / "3DZendrel.conf";
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    const RunResult window = Run({photo_.string()});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_NE(
        window.stdErr.find(settings.string() +
                           ": settings not read (not a regular file); the defaults are used\n"),
        std::string::npos)
        << window.stdErr;
    EXPECT_TRUE(fs::is_fifo(settings));
}

// A settings file is bounded: a huge one is refused with one line and left as it is; stored
// numbers out of range are read as their defaults and written back so.
TEST_F(Program, SettingsFilesAreBoundedAndCorrected) {
    fs::create_directories(config_ / "Kelvane");
    const fs::path settings = config_ / "Kelvane" / "3DZendrel.conf";
    { std::ofstream(settings) << "[Trimora]\nQuality=50\n"; }
    constexpr uintmax_t kHuge = 99u << 20;  // sparse: no disk is spent on it
    fs::resize_file(settings, kHuge);
    const RunResult huge = Run({photo_.string()});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.stdErr.find(settings.string() +
                               ": settings not read (larger than 1 MiB); the defaults are used\n"),
              std::string::npos)
        << huge.stdErr;
    EXPECT_EQ(fs::file_size(settings), kHuge);

    WriteStoredSettings(home_, "Quality=500\nSaveAs=99\nProgressive=1\n");
    const RunResult corrected = Run({photo_.string()});
    EXPECT_EQ(corrected.exitCode, 1);
    EXPECT_EQ(corrected.stdErr.find("settings not read"), std::string::npos) << corrected.stdErr;
    const std::string text = ReadBytes(settings);
    EXPECT_NE(text.find("Quality=85"), std::string::npos) << text;
    EXPECT_NE(text.find("SaveAs=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Progressive=1"), std::string::npos) << text;
}

TEST_F(Program, DisplayThatCannotBeOpenedEndsWithExitCode1AndAMessage) {
    // Each names a display or platform that is not there; Qt would abort on any of them.
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY=garbage"},
        {"DISPLAY=:7355"},
        {"WAYLAND_DISPLAY=kelvane-no-such-compositor"},
        {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=kelvane-no-such-compositor"},
        {"QT_QPA_PLATFORM=kelvane-no-such-platform"},
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:7355"},
    };
    for (const auto& environment : environments) {
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, std::vector<std::string>{photo_.string()}}) {
            const RunResult run = Run(arguments, {}, environment);
            EXPECT_EQ(run.exitCode, 1) << environment.back() << " " << arguments.size();
            EXPECT_NE(run.stdErr.find("No display can be opened"), std::string::npos) << run.stdErr;
        }
    }
}

// A copy of the program in a folder without its window module: the window cannot open, and the
// reporter says why under the program's title, naming the module the loader looked for.
TEST_F(Program, WindowModuleThatCannotBeLoadedIsReportedUnderTheTitle) {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    const fs::path copy = bin / "trimora";
    ASSERT_TRUE(fs::copy_file(TRIMORA_PROGRAM, copy));
    const std::vector<std::string> environment = {
        "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + config_.string(), "PATH=/usr/bin:/bin"};
    const test_support::ProgramRun run =
        test_support::RunProgram(copy.string(), {photo_.string()}, work_, environment);
    EXPECT_EQ(run.exitCode, 1);
    const std::string said = "Trimora: The main window cannot be loaded: ";
    const size_t line = run.stdErr.find(said);
    ASSERT_NE(line, std::string::npos) << run.stdErr;
    EXPECT_TRUE(line == 0 || run.stdErr[line - 1] == '\n') << run.stdErr;
    const std::string reason = run.stdErr.substr(line + said.size());
    EXPECT_NE(reason.find("libtrimora_window_module.so"), std::string::npos) << run.stdErr;
    EXPECT_EQ(reason.find('\n'), reason.size() - 1) << run.stdErr;  // one line, the last
}

TEST_F(Program, OutputsThatAreNotRegularFilesStayWhatTheyAre) {
    // A FIFO nobody reads: the run fails at once instead of waiting or replacing it.
    const fs::path fifo = work_ / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"/B", "100", "/S", "64", "photo.jpg", "/O", fifo.string()},
          std::vector<std::string>{"/R", "0", "100", "0", "100", "photo.jpg", "/O",
                                   fifo.string()}}) {
        const RunResult result = Run(run);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.stdErr.find("Error on file open"), std::string::npos) << result.stdErr;
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
    // A device that takes no data: the write error, and the device stays a device.
    if (const fs::path device = test_support::MakeFullDevice(root_); !device.empty()) {
        const RunResult full = Run({"/B", "100", "/S", "64", "photo.jpg", "/O", device.string()});
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_NE(full.stdErr.find("Error on file write"), std::string::npos) << full.stdErr;
        EXPECT_TRUE(fs::is_character_file(device));
    }
    // A 0600 output replaced through a symbolic link keeps its mode and the link.
    ASSERT_TRUE(WriteJpeg(work_ / "private.jpg", 8, 8));
    fs::permissions(work_ / "private.jpg", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("private.jpg", work_ / "link.jpg");
    const std::string longName(255, 'n');
    for (const std::string& output : {std::string("link.jpg"), longName}) {
        const RunResult result = Run({"/B", "100", "/S", "64", "photo.jpg", "/O", output});
        EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    }
    EXPECT_TRUE(fs::is_symlink(work_ / "link.jpg"));
    EXPECT_EQ(JpegSize(work_ / "private.jpg"), (std::pair{64u, 48u}));
    EXPECT_EQ(fs::status(work_ / "private.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(JpegSize(work_ / longName), (std::pair{64u, 48u}));
}

// Every call that writes the output fails in turn, in a batch and a restore run: each time the
// run ends with exit code 1 and the library's error, the old output is unchanged and nothing
// else is left in its folder; or, where the writer has another way (a named temporary file when
// the unnamed one cannot be made), the new output is written whole.
TEST_F(Program, EveryFailedCallOfASaveKeepsTheOldOutput) {
#if !defined(KELVANE_FAULT_LIBRARY)
    GTEST_SKIP() << "built with sanitizers: no fault injection";
#else
    const fs::path outDir = root_ / "out";
    fs::create_directories(outDir);
    const fs::path output = outDir / "out.jpg";
    ASSERT_TRUE(WriteJpeg(output, 16, 16));
    const std::string old = ReadBytes(output);
    const fs::path fired = root_ / "fired";
    const std::vector<std::vector<std::string>> runs = {
        {"/B", "100", "/S", "64", photo_.string(), "/O", output.string()},
        {"/R", "0", "100", "0", "100", photo_.string(), "/O", output.string()}};
    for (const auto& arguments : runs) {
        int failedAllocations = 0;
        int survivedAllocations = 0;
        for (const char* call :
             {"open", "fwrite", "fflush", "fsync", "fclose", "rename", "linkat", "malloc"}) {
            const bool allocation = std::string(call) == "malloc";
            for (int n = 1;; ++n) {
                fs::remove(fired);
                const RunResult run = Run(arguments, {},
                                          {std::string("LD_PRELOAD=") + KELVANE_FAULT_LIBRARY,
                                           "KELVANE_FAULT_DIR=" + outDir.string(),
                                           std::string("KELVANE_FAULT_CALL=") + call,
                                           "KELVANE_FAULT_N=" + std::to_string(n),
                                           "KELVANE_FAULT_FIRED=" + fired.string(),
                                           "KELVANE_FAULT_AFTER=" + photo_.string()});
                if (!fs::exists(fired)) {
                    // Past the last such call: the save succeeds.
                    EXPECT_EQ(run.exitCode, 0) << call << " " << n << run.stdErr;
                    ASSERT_TRUE(WriteJpeg(output, 16, 16));
                    break;
                }
                const bool alone = std::distance(fs::directory_iterator(outDir), {}) == 1;
                if (run.exitCode == 0) {
                    EXPECT_TRUE(alone && JpegSize(output).first > 16) << call << " " << n;
                    if (allocation) {
                        ++survivedAllocations;
                    } else {
                        std::printf("%s: %s call %d failed, written another way\n",
                                    arguments[0].c_str(), call, n);
                    }
                    ASSERT_TRUE(WriteJpeg(output, 16, 16));
                    continue;
                }
                const bool intact = run.exitCode == 1 && ReadBytes(output) == old && alone;
                EXPECT_TRUE(intact)
                    << arguments[0] << " " << call << " " << n << ": exit " << run.exitCode;
                EXPECT_NE(run.stdErr.find(allocation ? "cannot be" : "Error on file"),
                          std::string::npos)
                    << run.stdErr;
                if (intact && allocation) {
                    ++failedAllocations;
                } else if (intact) {
                    std::printf("%s: %s call %d failed, exit 1, old output intact\n",
                                arguments[0].c_str(), call, n);
                }
            }
        }
        std::printf(
            "%s: %d allocations failed one at a time, exit 1, old output intact; "
            "%d more failed and the output was still written whole\n",
            arguments[0].c_str(), failedAllocations, survivedAllocations);
    }
#endif
}

TEST_F(Program, UnattendedRunsNeitherReadNorWriteTheStoredSettings) {
    // Stored values that would change the output if they were read.
    WriteStoredSettings(home_, "Quality=1\nProgressive=1\nSaveAs=5\nDecimate=0\n");
    const fs::path settings = config_ / "Kelvane" / "3DZendrel.conf";
    const std::string before = ReadBytes(settings);
    const auto modified = fs::last_write_time(settings);

    ASSERT_EQ(Run({"/B", "100", "photo.jpg", "/O", "with-settings.jpg"}).exitCode, 0);
    ASSERT_EQ(Run({"-r", "0", "1023", "0", "767", "-f", "-1", "-z", "100", "-s", "400", "-u", "10",
                   "photo.jpg", "/O", "restore-with-settings.jpg"})
                  .exitCode,
              0);
    const fs::path otherHome = root_ / "empty-home";
    fs::create_directories(otherHome / ".config");
    ASSERT_EQ(Run({"/B", "100", "photo.jpg", "/O", "without-settings.jpg"}, otherHome).exitCode, 0);

    EXPECT_EQ(ReadBytes(work_ / "with-settings.jpg"), ReadBytes(work_ / "without-settings.jpg"));
    EXPECT_EQ(ReadBytes(settings), before);
    EXPECT_EQ(fs::last_write_time(settings), modified);
    std::vector<fs::path> configFiles;
    for (const auto& entry : fs::recursive_directory_iterator(config_))
        configFiles.push_back(entry.path());
    EXPECT_EQ(configFiles, (std::vector<fs::path>{config_ / "Kelvane", settings}));
    EXPECT_TRUE(fs::is_empty(otherHome / ".config"));
}

// The batch run decodes a JPEG at a reduced libjpeg scale; its output must still have the exact
// size and look like the restore run's, which decodes the whole picture at full size.
TEST_F(Program, BatchRunOfAReducedDecodeMatchesTheFullSizeRestoreRun) {
    // The batch run reads each of these reduced (JPEG by DCT scaling, the others by block
    // averaging), the restore run at full size.
    const struct {
        const char* file;
        bool (*write)(const fs::path&, unsigned, unsigned);
    } pictures[] = {
        {"smooth.jpg", WriteSmoothJpeg},
        {"smooth.png", WriteSmoothPng},
        {"smooth.bmp", WriteSmoothBmp},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        ASSERT_TRUE(picture.write(work_ / picture.file, 1024, 768));
        RunResult run = Run({"/B", "100", "/S", "256", picture.file, "/O", "batch.jpg"});
        ASSERT_EQ(run.exitCode, 0) << run.stdErr;
        run = Run({"-r", "0", "1023", "0", "767", "-f", "-1", "-z", "100", "-s", "256", "-u", "10",
                   picture.file, "/O", "restored.jpg"});
        ASSERT_EQ(run.exitCode, 0) << run.stdErr;

        unsigned bw = 0, bh = 0, rw = 0, rh = 0;
        const std::vector<uint8_t> batch = JpegPixels(work_ / "batch.jpg", bw, bh);
        const std::vector<uint8_t> restored = JpegPixels(work_ / "restored.jpg", rw, rh);
        ASSERT_EQ(bw, 256u);
        ASSERT_EQ(bh, 192u);
        ASSERT_EQ(rw, bw);
        ASSERT_EQ(rh, bh);
        ASSERT_EQ(batch.size(), restored.size());
        double difference = 0;
        for (size_t i = 0; i < batch.size(); ++i) difference += std::abs(batch[i] - restored[i]);
        EXPECT_LT(difference / static_cast<double>(batch.size()), 3.0);
    }
}

// ---- Today's formats ------------------------------------------------------------------------

using test_support::DecodedPicture;
using test_support::Encoding;

// The picture a 640 x 480 PositionPicture becomes at 256 x 192.
std::array<int, 3> ExpectedAt(unsigned x, unsigned y) {
    return test_support::ReducedPositionPixel(640, 480, 256, 192, x, y);
}

// Corners and centre: a picture turned, mirrored or with its channels swapped fails here.
void ExpectPositionPicture(const DecodedPicture& picture, const std::string& what) {
    ASSERT_EQ(picture.width, 256u) << what;
    ASSERT_EQ(picture.height, 192u) << what;
    for (const auto& [x, y] : {std::pair{12u, 12u}, std::pair{243u, 12u}, std::pair{12u, 179u},
                               std::pair{243u, 179u}, std::pair{128u, 96u}})
        EXPECT_TRUE(test_support::Near(picture.At(x, y), ExpectedAt(x, y)))
            << what << " at " << x << "," << y << ": " << testing::PrintToString(picture.At(x, y))
            << " expected " << testing::PrintToString(ExpectedAt(x, y));
}

DecodedPicture ReadJpegPicture(const fs::path& path) {
    DecodedPicture picture;
    picture.rgb = JpegPixels(path, picture.width, picture.height);
    return picture;
}

class TodayInput : public Program, public testing::WithParamInterface<Encoding> {};

// A phone's HEIC photo, an AVIF, a WebP or a JPEG XL file, whatever its name, becomes the JPEG of
// a batch run.
TEST_P(TodayInput, BatchRunReadsItAndWritesAJpeg) {
    const fs::path input =
        test_support::EncodePositionPicture(GetParam(), work_, "photo", 640, 480);
    ASSERT_FALSE(input.empty()) << "the encoder " << GetParam().tool << " failed";
    const RunResult run =
        Run({"/B", "100", "/S", "256", input.filename().string(), "/O", "small.jpg"});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_EQ(run.stdErr, "");
    ASSERT_TRUE(test_support::IsJpegFile(ReadBytes(work_ / "small.jpg")));
    ExpectPositionPicture(ReadJpegPicture(work_ / "small.jpg"), GetParam().extension);

    // The content decides, not the name; the restore run reads it the same way.
    fs::rename(input, work_ / "renamed.jpg");
    const RunResult restore =
        Run({"/R", "0", "639", "0", "479", "/S", "256", "renamed.jpg", "/O", "restored.jpg"});
    EXPECT_EQ(restore.exitCode, 0) << restore.stdErr;
    ExpectPositionPicture(ReadJpegPicture(work_ / "restored.jpg"), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Formats, TodayInput, testing::ValuesIn(test_support::TodayEncodings()),
                         [](const testing::TestParamInfo<Encoding>& info) {
                             return std::string(info.param.extension);
                         });

// An output named .webp or .avif, in any case, is written in that format by both unattended
// runs; the file is checked by its signature and by the format's own decoder.
TEST_F(Program, UnattendedRunsWriteWebpAndAvifByTheOutputName) {
    const fs::path png = work_ / "picture.png";
    ASSERT_TRUE(
        ImgWritePng24(png.c_str(), test_support::PositionPicture(640, 480).data(), 640, 480, 0, 0));
    const struct {
        std::vector<std::string> run;
        const char* output;
        bool webp;
    } cases[] = {
        {{"/B", "100", "/S", "256", "picture.png"}, "small.webp", true},
        {{"/B", "100", "/S", "256", "picture.png"}, "Small.WEBP", true},
        {{"/B", "100", "/S", "256", "picture.png"}, "small.avif", false},
        {{"/B", "100", "/S", "256", "picture.png"}, "SMALL.AVIF", false},
        {{"/R", "0", "639", "0", "479", "/S", "256", "picture.png"}, "restored.webp", true},
        {{"/R", "0", "639", "0", "479", "/S", "256", "picture.png"}, "restored.avif", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.run;
        arguments.insert(arguments.end(), {"/O", c.output});
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << c.output << ": " << run.stdErr;
        const std::string bytes = ReadBytes(work_ / c.output);
        EXPECT_TRUE(c.webp ? test_support::IsWebpFile(bytes) : test_support::IsAvifFile(bytes))
            << c.output;
        if (bytes.empty()) continue;
        // The decoders go by the name's extension; give them the usual lower-case one.
        const fs::path copy = work_ / (std::string("copy") + (c.webp ? ".webp" : ".avif"));
        fs::copy_file(work_ / c.output, copy, fs::copy_options::overwrite_existing);
        ExpectPositionPicture(test_support::DecodeWithTool(copy), c.output);
    }
}

// A phone photo straight to a web picture: HEIC in, WebP out.
TEST_F(Program, HeicPhotoBecomesAWebpPicture) {
    const fs::path input = test_support::EncodePositionPicture(test_support::TodayEncodings()[0],
                                                               work_, "photo", 640, 480);
    ASSERT_FALSE(input.empty());
    const RunResult run = Run({"/B", "100", "/S", "256", "photo.heic", "/O", "small.webp"});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    ExpectPositionPicture(test_support::DecodeWithTool(work_ / "small.webp"), "heic to webp");
}

}  // namespace

// A phone photo made smaller keeps when and with what it was taken and who owns it, never where
// it was taken; with KELVANE_KEEP_PICTURE_INFORMATION=0 an unattended run writes none of it.
TEST_F(Program, BatchRunKeepsPictureInformationButNotWhereItWasTaken) {
    if (!test_support::HaveExiftool()) GTEST_SKIP() << test_support::kExiftool << " not found";
    ASSERT_TRUE(test_support::TagAsPhonePhoto(photo_));
    ASSERT_NE(test_support::ExiftoolJson(photo_).find("\"GPS:GPSLatitude\""), std::string::npos);

    for (const char* output : {"kept.jpg", "kept.webp", "kept.avif"}) {
        const RunResult kept = Run({"/B", "100", "/S", "256", photo_.string(), "/O", output});
        ASSERT_EQ(kept.exitCode, 0) << output << ": " << kept.stdErr;
        SCOPED_TRACE(output);
        test_support::ExpectPhotoInformationKept(test_support::ExiftoolJson(work_ / output));
    }
    // The orientation was applied to the pixels.
    EXPECT_EQ(JpegSize(work_ / "kept.jpg"), (std::pair{192u, 256u}));

    for (const char* output : {"none.jpg", "none.webp"}) {
        const RunResult none = Run({"/B", "100", "/S", "256", photo_.string(), "/O", output}, {},
                                   {"KELVANE_KEEP_PICTURE_INFORMATION=0"});
        ASSERT_EQ(none.exitCode, 0) << output << ": " << none.stdErr;
        SCOPED_TRACE(output);
        test_support::ExpectNoPictureInformation(test_support::ExiftoolJson(work_ / output));
    }
}
