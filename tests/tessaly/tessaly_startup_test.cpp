// CTessalyApp's start-up with a stand-in main window: the start modes, Tessaly's command-line
// dialect and matte colour, and what reaches the window; and the built-in picture.
#include "core/files/image_loading.h"
#include "tessaly/tessaly_app.h"
#include "tessaly/tessaly_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "imaging_library_handle.hpp"

namespace tessaly {
namespace {

// A command line and what it has to lead to: the start mode, the matte colour and the interface
// mode.
struct WindowCase {
    const char* line;
    int mode;
    ImgColorRef matte;
    int interfaceMode;
};

class StartUp : public testing::TestWithParam<WindowCase> {};

TEST_P(StartUp, HandsTheWindowASquareSessionWithTessalysDefaults) {
    const WindowCase& c = GetParam();
    std::optional<int> windowMode;
    AppServices services;
    // Takes the place of the real window and records the request. It captures by reference, so
    // windowMode has to outlive the call to InitInstance.
    services.runMainWindow = [&](core::MainWindowRequest& request) {
        windowMode = request.mode;
        EXPECT_EQ(request.session.program->layout, core::OutputLayout::Square);
        return 0;
    };
    CTessalyApp app(services);
    EXPECT_EQ(app.InitInstance(c.line), 0);
    EXPECT_EQ(windowMode, c.mode);
    const core::ImageSession& s = app.Session();
    EXPECT_EQ(s.Title(), "Tessaly");
    EXPECT_EQ(s.geometry.m_nZoom, 80);
    EXPECT_EQ(s.geometry.m_nOutputSize, 256u);
    // The same for every line, including the one with /Q 90 and /X: both switches are accepted but
    // change neither the quality nor the progressive setting.
    EXPECT_EQ(s.options.m_nQuality, kJpegQuality);
    EXPECT_FALSE(s.options.m_bProgressive);
    EXPECT_EQ(s.adjustments.m_crColor, c.matte);
    EXPECT_EQ(s.mode.m_nInterfaceMode, c.interfaceMode);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartUp,
    testing::Values(
        // No command line: the window's button face stays (the window sets the platform's).
        WindowCase{"", core::kStartEmpty, core::kDefaultSessionColor, 0},
        WindowCase{"a.jpg", core::kStartInteractive, IMG_RGB(0, 0, 0), 0},  // any line: black
        WindowCase{"/C 16711680 a.jpg", core::kStartInteractive, IMG_RGB(255, 0, 0), 0},
        WindowCase{"/Q 90 /X /I 4 a.jpg", core::kStartInteractive, IMG_RGB(0, 0, 0), 4}));

// The app runs inside the test process here, so the start mode can be read from it as well as the
// exit code.
TEST(StartUp, UnattendedModesRunWithoutTheWindowAndSayWhetherThePictureLoaded) {
    char pattern[] = "/tmp/tessaly_startup_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string picture = (folder / "in.bmp").string();
    std::vector<uint8_t> rgb(64 * 48 * 3, 200);
    ASSERT_TRUE(ImgWriteBmp24(picture.c_str(), rgb.data(), 64, 48));

    struct Case {
        std::string line;
        int mode;
        int exitCode;
    };
    const std::string out = (folder / "out.jpg").string();
    const Case cases[] = {
        {"/B 90 /O " + out + " " + picture, core::kStartBatch, 0},
        {"/R 0 63 0 47 /O " + out + " " + picture, core::kStartRestore, 0},
        {"/B 80 /O " + out + " " + (folder / "missing.bmp").string(), core::kStartBatch, 1},
    };
    for (const Case& c : cases) {
        // Without this the file from an earlier case would still be there when the missing picture
        // is tried, and the check that nothing was written would fail.
        std::filesystem::remove(out);
        AppServices services;
        // ADD_FAILURE marks the test as failed but does not leave the function, so a value still
        // has to be returned.
        services.runMainWindow = [](core::MainWindowRequest&) -> int {
            ADD_FAILURE() << "no window in an unattended run";
            return 0;
        };
        CTessalyApp app(services);
        EXPECT_EQ(app.InitInstance(c.line), c.exitCode) << c.line;
        EXPECT_EQ(app.StartMode(), c.mode) << c.line;
        // Ties the file to the exit code in both directions: present after 0, absent after 1.
        EXPECT_EQ(std::filesystem::exists(out), c.exitCode == 0) << c.line;
    }
    std::filesystem::remove_all(folder);
}

// A batch run with --max-size: the texture stays N x N and within the limit by a quality up to
// 75; when no quality reaches the limit nothing is written, one line says so, and the exit code
// is 1.
TEST(StartUp, BatchRunKeepsTheSquareWithinMaxSizeOrWritesNothing) {
    char pattern[] = "/tmp/tessaly_max_size_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string picture = (folder / "in.bmp").string();
    // Pure noise does not compress: a 256 x 256 JPEG of it is far above 2 KB at any quality.
    std::vector<uint8_t> rgb(300 * 300 * 3);
    // A fixed seed gives the same noise on every run, since the standard defines mt19937's
    // sequence. The file sizes compared with the limits therefore do not vary by chance.
    std::mt19937 random(5);
    for (uint8_t& b : rgb) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(ImgWriteBmp24(picture.c_str(), rgb.data(), 300, 300));
    const std::string out = (folder / "out.jpg").string();
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "does not fit");
        // The run that fits goes first and leaves its file behind, which would break the check
        // that the second run writes nothing.
        std::filesystem::remove(out);
        // 61440 bytes can be reached by lowering the quality; 2048 cannot, and is the "2 KB" in
        // the expected message.
        const uint64_t limit = fits ? 60 * 1024 : 2 * 1024;
        std::string line = "/S 256 /B 80 /O " + out;
        line += " --max-size=" + std::to_string(limit);
        line += " " + picture;
        AppServices services;
        CTessalyApp app(services);
        // The app writes to this process's own stderr, so it is captured around the call. Each
        // capture has to be ended by GetCapturedStderr before the next one starts, which is why
        // the text is fetched before any ASSERT can leave the test.
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.InitInstance(line), fits ? 0 : 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (fits) {
            EXPECT_EQ(said, "");
            unsigned w = 0, h = 0;
            const imgdll::OwnedHandle read(ImgReadJpeg(out.c_str(), &w, &h));
            // Checked before the size, which means nothing if the file could not be read.
            ASSERT_TRUE(read);
            EXPECT_EQ(w, 256u);
            EXPECT_EQ(h, 256u);
            // The limit is inclusive: a file of exactly 61440 bytes passes.
            EXPECT_LE(std::filesystem::file_size(out), limit);
        } else {
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_EQ(said, "tessaly: " + out +
                                ": cannot be written (No quality up to 75 makes the file 2 KB or "
                                "smaller; nothing was written)\n");
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(BuiltInPicture, IsA300By300TrueColourBitmap) {
    core::ImageSession s;
    // No CTessalyApp sets up this session, so the test names the program itself before loading.
    s.program = &core::kTessaly;
    // The result is true when loading fails, so false is success. ASSERT stops the test there,
    // before it looks at the size of a picture that was not loaded.
    ASSERT_FALSE(core::LoadBuiltInImage(s, TessalyBitmapModule()));
    EXPECT_EQ(s.source.m_nSrcWidth, 300u);
    EXPECT_EQ(s.source.m_nSrcHeight, 300u);
}

}  // namespace
}  // namespace tessaly
