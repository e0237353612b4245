// The built tessaly program run without a display (no DISPLAY, no QT_QPA_PLATFORM; HOME inside
// the test's folder): the batch square and restore runs write N x N JPEGs of quality 75 whatever
// /Q says, an unreadable picture ends the run with exit code 1, and the program loads no GUI
// library.
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "support/encoded_pictures.h"
#include "support/exiftool.h"
#include "support/file_contents.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::JpegSize;
using test_support::ReadBytes;

using Pixel = std::array<int, 3>;

// Pixels are three bytes each with no gap between rows, the layout At relies on. At does not check
// its arguments, so tests assert the size before they sample.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> bytes;
    Pixel At(unsigned x, unsigned y) const {
        // Widening y first makes the whole index a size_t. In a 256-wide picture, At(10, 10)
        // starts at byte (10 * 256 + 10) * 3 = 7710.
        const uint8_t* p = &bytes[(size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The size comes back through the two pointers. The pixels are copied while the lock is held, so
// the returned Picture owns its bytes and outlives the handle. The lock is declared after the
// handle and is therefore released before it.
Picture ReadJpeg(const fs::path& path) {
    Picture picture;
    const imgdll::OwnedHandle handle(ImgReadJpeg(path.c_str(), &picture.width, &picture.height));
    const imgdll::HandleLock lock = handle.Lock();
    picture.bytes.assign(lock.begin(), lock.end());
    return picture;
}

// The library's pixel for a colour value, as a written and read JPEG keeps it.
Pixel PixelOf(ImgColorRef color) {
    std::array<uint8_t, 3> p{};
    // Filling a 1 x 1 picture lets the library decide the channel order, so an expected colour and
    // a decoded one are compared in the same order.
    ImgFill(p.data(), 1, 1, 0, color);
    return {p[0], p[1], p[2]};
}

// Within what JPEG compression of a flat area leaves.
bool Near(const Pixel& a, const Pixel& b) {
    // The limit holds for each channel on its own: a difference of 24 still passes, 25 in a single
    // channel fails.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 24) return false;
    return true;
}

// The first value of the first quantisation table (8 for IJG quality 75) and whether the frame
// is progressive.
struct JpegCoding {
    // Stays -1 when no table is found, so a file that is empty or not a JPEG cannot match the
    // expected 8.
    int firstQuantiser = -1;
    bool progressive = false;
};
// Walks the JPEG's header segments without decoding the picture. It starts at 2 to step over the
// start-of-image marker and ends at the first byte that is not 0xFF where a marker should be, at
// the scan data, or at the end of the file.
JpegCoding CodingOf(const fs::path& path) {
    const std::string b = ReadBytes(path);
    JpegCoding coding;
    for (size_t i = 2; i + 4 < b.size();) {
        if (static_cast<uint8_t>(b[i]) != 0xFF) break;
        const auto marker = static_cast<uint8_t>(b[i + 1]);
        // The big-endian length counts its own two bytes but not the two of the marker, hence the
        // step of 2 + length below. A table segment with length bytes 00 43 is 67 long, so the
        // next marker is 69 bytes on.
        const size_t length =
            static_cast<uint8_t>(b[i + 2]) * 256u + static_cast<uint8_t>(b[i + 3]);
        // Byte i + 4 holds the table's precision and number, so its first value is at i + 5.
        // Reading one byte is right for 8-bit tables. The test for a negative value keeps the
        // first table when more follow.
        if (marker == 0xDB && coding.firstQuantiser < 0 && i + 5 < b.size())
            coding.firstQuantiser = static_cast<uint8_t>(b[i + 5]);
        // 0xC2 is the frame header of a progressive JPEG; a baseline one has 0xC0.
        if (marker == 0xC2) coding.progressive = true;
        // Compressed data follows the start-of-scan header and is not divided into segments with
        // lengths, so the walk cannot go on past it.
        if (marker == 0xDA) break;
        i += 2 + length;
    }
    return coding;
}

// Gives each test its own folder under /tmp, which holds the inputs, the outputs and the program's
// HOME, and is deleted afterwards.
class Program : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessaly_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home");
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Runs the program with an environment built afresh for each call, so a variable passed in
    // `extra` does not carry over to the next run. Relative names in the arguments are resolved in
    // root_, which some tests below depend on.
    test_support::ProgramRun Run(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extra = {}) {
        const std::string home = (root_ / "home").string();
        std::vector<std::string> environment = {
            "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return test_support::RunProgram(TESSALY_PROGRAM, arguments, root_, environment);
    }

    // A flat w x h JPEG of `color`; returns its path.
    fs::path Flat(const std::string& name, unsigned w, unsigned h, ImgColorRef color) {
        std::vector<uint8_t> rgb(size_t{w} * h * 3);
        ImgFill(rgb.data(), w, h, 0, color);
        fs::path path = root_ / name;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a path. After a failed write the test carries on with the path.
        EXPECT_TRUE(ImgWriteJpeg(path.c_str(), rgb.data(), w, h, 95, 1, 0));
        return path;
    }

    // One fixed name per test folder: a second run in the same test writes over the first one's
    // file.
    std::string Out() const { return (root_ / "out.jpg").string(); }

    fs::path root_;
};

constexpr ImgColorRef kGreen = IMG_RGB(40, 180, 60);

TEST_F(Program, BatchSquarePadsASmallSquarePictureWithTheMatte) {
    const fs::path small = Flat("small.jpg", 100, 100, kGreen);
    // 16711680 is 255 * 65536, which the program has to take as pure red: the high byte of the /C
    // number is the red channel.
    const auto run = Run({"/B", "90", "/C", "16711680", "/O", Out(), small.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr;
    const Picture out = ReadJpeg(Out());
    ASSERT_EQ(out.width, 256u);
    ASSERT_EQ(out.height, 256u);
    const Pixel red = PixelOf(IMG_RGB(255, 0, 0));
    const Pixel green = PixelOf(kGreen);
    EXPECT_TRUE(Near(out.At(10, 10), red));
    // (256 - 100) / 2 = 78, so the picture covers 78 to 177. The samples at 70, 85 and 185 lie in
    // 8 x 8 JPEG blocks (64 to 71, 80 to 87, 184 to 191) that the edges at 78 and 178 do not
    // cross, which keeps ringing from the edge out of them.
    EXPECT_TRUE(Near(out.At(70, 128), red));  // the border is 78 pixels wide
    EXPECT_TRUE(Near(out.At(128, 128), green));
    EXPECT_TRUE(Near(out.At(85, 128), green));
    EXPECT_TRUE(Near(out.At(185, 185), red));  // 178 onwards: matte again
}

TEST_F(Program, BatchSquareReducesALargeSquarePictureWithoutMatte) {
    const fs::path large = Flat("large.jpg", 300, 300, kGreen);
    const auto run = Run({"/B", "90", "/O", Out(), large.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr;
    const Picture out = ReadJpeg(Out());
    ASSERT_EQ(out.width, 256u);
    // Opposite corners and a point near the top edge: matte left on any side would put another
    // colour at one of them.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{255u, 255u}, std::pair{128u, 3u}})
        EXPECT_TRUE(Near(out.At(x, y), PixelOf(kGreen))) << x << "," << y;
}

TEST_F(Program, RestoreWritesTheSquareWithTheLongSideFittedAtZoom90) {
    const fs::path photo = Flat("photo.jpg", 400, 300, kGreen);
    // /R takes the first and last column, then the first and last row, both ends included: 0 to
    // 399 and 0 to 299 is the whole 400 x 300 picture.
    const auto run = Run({"/R", "0", "399", "0", "299", "/Z", "90", "/O", Out(), photo.string()});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr;
    const Picture out = ReadJpeg(Out());
    ASSERT_EQ(out.width, 256u);
    ASSERT_EQ(out.height, 256u);
    // 256 x 192 placed: 32 rows of black matte above and below.
    EXPECT_TRUE(Near(out.At(128, 10), PixelOf(IMG_RGB(0, 0, 0))));
    EXPECT_TRUE(Near(out.At(128, 128), PixelOf(kGreen)));
    // The lower matte starts at row 32 + 192 = 224, so row 245 is well inside it.
    EXPECT_TRUE(Near(out.At(128, 245), PixelOf(IMG_RGB(0, 0, 0))));
}

// The first quantiser tells the qualities apart. The IJG base value is 16: quality 75 halves it to
// 8, quality 90 would give 3 and quality 20 would give 40. The frame type shows that /X has not
// made the file progressive.
TEST_F(Program, EveryJpegHasQuality75AndIsBaselineWhateverTheLineSays) {
    const fs::path photo = Flat("photo.jpg", 400, 300, kGreen);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"/Q", "90"}, {"/Q", "20", "/X"}}) {
        std::vector<std::string> line = extra;
        line.insert(line.end(), {"/B", "80", "/S", "128", "/O", Out(), photo.string()});
        const auto run = Run(line);
        ASSERT_EQ(run.exitCode, 0) << run.stdErr;
        EXPECT_EQ(JpegSize(Out()), std::make_pair(128u, 128u));
        const JpegCoding coding = CodingOf(Out());
        EXPECT_EQ(coding.firstQuantiser, 8);
        EXPECT_FALSE(coding.progressive);
    }
}

TEST_F(Program, AnUnreadablePictureEndsWithExitCode1AndOneLineSayingWhy) {
    const fs::path broken = root_ / "broken.jpg";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(broken) << "not a picture";
    for (const char* mode : {"/B", "/R"}) {
        std::vector<std::string> line = {mode, "80"};
        // /R needs four numbers where /B takes one, so the whole start of the line is replaced.
        if (std::string(mode) == "/R") line = {"/R", "0", "9", "0", "9"};
        line.insert(line.end(), {"/O", Out(), broken.string()});
        const auto run = Run(line);
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_FALSE(fs::exists(Out())) << mode;
        // Comparing the complete text also fails on a second line or any other output to stderr.
        EXPECT_EQ(run.stdErr, "tessaly: " + broken.string() + ": cannot be read (Bad jpg file)\n")
            << mode;
    }
}

// Pictures of any shape into a folder: each becomes an N x N square under its own name, in a
// batch and in a restore run; a malformed --jobs is one line and writes nothing.
TEST_F(Program, ManyPicturesIntoAFolderAreEachSquare) {
    const fs::path wide = Flat("wide.jpg", 400, 100, kGreen);
    const fs::path tall = Flat("tall.jpg", 100, 300, kGreen);
    // The closing slash marks the output as a folder. The test does not create it, so the program
    // has to.
    const std::string out = (root_ / "squares").string() + "/";
    // The area 0 to 99 by 0 to 99 lies inside both the 400 x 100 and the 100 x 300 picture, so one
    // restore line serves for both.
    const std::vector<std::vector<std::string>> lines = {{"/B", "90", "/S", "64", "--jobs=2"},
                                                         {"/R", "0", "99", "0", "99", "/S", "64"}};
    for (std::vector<std::string> line : lines) {
        SCOPED_TRACE(line[0]);
        line.insert(line.end(), {wide.string(), tall.string(), "/O", out});
        const auto run = Run(line);
        EXPECT_EQ(run.exitCode, 0) << run.stdErr;
        // rfind with position 0 tests for a prefix, so the rest of the summary line may vary. The
        // restore run finds the batch run's files in the same folder and must still count 2
        // written and 0 skipped.
        EXPECT_EQ(run.stdErr.rfind("tessaly: 2 written, 0 skipped, 0 failed, ", 0), 0u)
            << run.stdErr;
        EXPECT_EQ(test_support::JpegSize(out + "wide.jpg"), (std::pair{64u, 64u}));
        EXPECT_EQ(test_support::JpegSize(out + "tall.jpg"), (std::pair{64u, 64u}));
    }
    const auto bad = Run({"--jobs=many", "/B", "90", wide.string(), "/O", out + "bad/"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.stdErr,
              "tessaly: --jobs needs a number of pictures at once from 1 to 32, not \"many\"\n");
    EXPECT_FALSE(fs::exists(out + "bad"));
}

// A FIFO without a writer as the picture is refused at once; an empty /O is an error with one
// line; a double quote inside an argument is an ordinary character.
TEST_F(Program, FifoPictureEmptyOutputAndQuotesInArguments) {
    const fs::path fifo = root_ / "pipe.jpg";
    // A plain blocking open of a FIFO for reading waits until a writer appears. None ever does
    // here, so a program that opened it that way would hang instead of reporting the error.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* mode : {"/B", "/R"}) {
        std::vector<std::string> line = {"/B", "80"};
        if (std::string(mode) == "/R") line = {"/R", "0", "9", "0", "9"};
        line.insert(line.end(), {"/O", Out(), fifo.string()});
        const auto run = Run(line);
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_EQ(run.stdErr,
                  "tessaly: " + fifo.string() + ": cannot be read (Error on file open)\n")
            << mode;
    }
    const fs::path photo = Flat("photo.jpg", 64, 48, kGreen);
    const auto empty = Run({"/O", "", "/B", "80", photo.string()});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.stdErr, "tessaly: /O names no output file\n");
    const fs::path quoted = root_ / "x\"y.jpg";
    const auto run = Run({"/B", "80", "/O", quoted.string(), photo.string()});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_TRUE(fs::exists(quoted));
}

TEST_F(Program, LinksNoGuiLibraryAndAnswersHelp) {
    // A dynamically linked program stores the names of the libraries it needs as text, so a search
    // of the file's bytes finds a Qt 6 dependency without running anything.
    EXPECT_EQ(ReadBytes(TESSALY_PROGRAM).find("libQt6"), std::string::npos);
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.stdOut.rfind("Usage: tessaly [switches] [image]\n", 0), 0u);
    EXPECT_EQ(Run({"--version"}).stdOut.rfind("Tessaly ", 0), 0u);
}

// Tessaly keeps a photo's picture information as Trimora does, except where it was taken; it has
// no settings, and KELVANE_KEEP_PICTURE_INFORMATION=0 turns it off.
TEST_F(Program, PictureInformationFollowsTheEnvironment) {
    if (!test_support::HaveExiftool()) GTEST_SKIP() << test_support::kExiftool << " not found";
    const fs::path photo = Flat("photo.jpg", 400, 300, kGreen);
    ASSERT_TRUE(test_support::TagAsPhonePhoto(photo));
    const struct {
        const char* value;
        bool kept;
    } cases[] = {{nullptr, true}, {"1", true}, {"yes", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        std::vector<std::string> extra;
        if (c.value) extra.push_back(std::string("KELVANE_KEEP_PICTURE_INFORMATION=") + c.value);
        const auto run = Run({"/B", "90", "/O", Out(), photo.string()}, extra);
        ASSERT_EQ(run.exitCode, 0) << run.stdErr;
        const std::string json = test_support::ExiftoolJson(Out());
        if (c.kept) {
            test_support::ExpectPhotoInformationKept(json);
        } else {
            test_support::ExpectNoPictureInformation(json);
        }
    }
}

// ---- Today's formats ------------------------------------------------------------------------

using test_support::DecodedPicture;
using test_support::Encoding;

// A 640 x 480 PositionPicture in the 256 x 256 square, centred with black matte around it: the
// centre shows the picture's centre, red grows to the right and green downwards (a turned,
// mirrored or channel-swapped picture fails), and the corners are matte.
void ExpectSquaredPositionPicture(const DecodedPicture& picture, const std::string& what) {
    // These two have to be ASSERTs, since At is called below with positions up to 251.
    ASSERT_EQ(picture.width, 256u) << what;
    ASSERT_EQ(picture.height, 256u) << what;
    const Pixel centre = picture.At(128, 128);
    EXPECT_TRUE(test_support::Near(centre, test_support::PositionPixel(640, 480, 320, 240)))
        << what << ": " << testing::PrintToString(centre);
    // 640 x 480 becomes 256 x 192, a factor of 0.4, placed from row 32. The 40 pixels to either
    // side of the centre are 100 source pixels, and the 30 above and below are 75, enough for each
    // colour to change by more than 30.
    EXPECT_GT(picture.At(168, 128)[0], centre[0] + 30) << what;
    EXPECT_LT(picture.At(88, 128)[0], centre[0] - 30) << what;
    EXPECT_GT(picture.At(128, 158)[1], centre[1] + 30) << what;
    EXPECT_LT(picture.At(128, 98)[1], centre[1] - 30) << what;
    // The matte covers rows 0 to 31 and 224 to 255, so both points are in it.
    for (const auto& [x, y] : {std::pair{4u, 4u}, std::pair{251u, 251u}})
        EXPECT_TRUE(test_support::Near(picture.At(x, y), {0, 0, 0})) << what << " matte";
}

DecodedPicture ReadJpegPicture(const fs::path& path) {
    const Picture read = ReadJpeg(path);
    return {read.width, read.height, read.bytes};
}

// Program already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TodayInput : public Program, public testing::WithParamInterface<Encoding> {};

TEST_P(TodayInput, BatchSquareReadsItAndWritesAJpeg) {
    const fs::path input =
        test_support::EncodePositionPicture(GetParam(), root_, "photo", 640, 480);
    ASSERT_FALSE(input.empty()) << "the encoder " << GetParam().tool << " failed";
    // The input is given by its bare file name, found in root_, and stands before /O, so the
    // picture need not be the last argument.
    const auto run = Run({"/B", "100", "/S", "256", input.filename().string(), "/O", Out()});
    EXPECT_EQ(run.exitCode, 0) << run.stdErr;
    EXPECT_EQ(run.stdErr, "");
    ASSERT_TRUE(test_support::IsJpegFile(ReadBytes(Out())));
    ExpectSquaredPositionPicture(ReadJpegPicture(Out()), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Formats, TodayInput, testing::ValuesIn(test_support::TodayEncodings()),
                         [](const testing::TestParamInfo<Encoding>& info) {
                             // The extension becomes part of the test's name. GoogleTest accepts
                             // only letters, digits and underscores there and needs each name to
                             // be unique, so two encodings cannot share an extension.
                             return std::string(info.param.extension);
                         });

// Both unattended runs write WebP or AVIF for an output of that name, in any case.
TEST_F(Program, UnattendedRunsWriteWebpAndAvifByTheOutputName) {
    const fs::path png = root_ / "picture.png";
    ASSERT_TRUE(
        ImgWritePng24(png.c_str(), test_support::PositionPicture(640, 480).data(), 640, 480, 0, 0));
    const struct {
        std::vector<std::string> run;
        const char* output;
        bool webp;
    } cases[] = {
        {{"/B", "100", "/S", "256", "picture.png"}, "small.webp", true},
        {{"/B", "100", "/S", "256", "picture.png"}, "SMALL.AVIF", false},
        {{"/R", "0", "639", "0", "479", "/Z", "90", "picture.png"}, "Restored.WebP", true},
        {{"/R", "0", "639", "0", "479", "/Z", "90", "picture.png"}, "restored.avif", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.run;
        arguments.insert(arguments.end(), {"/O", c.output});
        const auto run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << c.output << ": " << run.stdErr;
        // The format is judged by the file's content, so a JPEG written under a .webp name fails.
        const std::string bytes = ReadBytes(root_ / c.output);
        EXPECT_TRUE(c.webp ? test_support::IsWebpFile(bytes) : test_support::IsAvifFile(bytes))
            << c.output;
        if (bytes.empty()) continue;
        const fs::path copy = root_ / (std::string("copy") + (c.webp ? ".webp" : ".avif"));
        // The copy gives the decoder a lower-case extension whatever the case of the output's
        // name. Two cases share each copy name, hence the overwriting.
        fs::copy_file(root_ / c.output, copy, fs::copy_options::overwrite_existing);
        ExpectSquaredPositionPicture(test_support::DecodeWithTool(copy), c.output);
    }
}

}  // namespace
