// ImgWriteJpeg: files read back by libjpeg itself (size, sampling, progressive mode), the
// encoder's settings, quality clamping, and the failure contract.
#include "codec_test_support.h"
#include "jpeg_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace codec_test;

// b must be at least as long as a, since only a's length bounds the loop. An empty a gives 0/0, a
// NaN, which fails the EXPECT_LT in the caller instead of passing as a perfect match.
double MeanAbsoluteError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i) total += std::abs(int{a[i]} - int{b[i]});
    return total / static_cast<double>(a.size());
}

class JpegWriterModes : public ::testing::TestWithParam<bool> {};

TEST_P(JpegWriterModes, RoundTripsThroughLibjpeg) {
    const bool progressive = GetParam();
    // Neither side is a multiple of the 16-pixel units that 4:2:0 is coded in (321 = 20 * 16 + 1,
    // 203 = 12 * 16 + 11), so partial units at the right and bottom edges are covered too.
    const auto picture = GradientPicture(321, 203);
    ScratchDir dir;
    const auto file = dir.File("out.jpg");
    ASSERT_NE(ImgWriteJpeg(file.string().c_str(), picture.data(), 321, 203, 90, 1, progressive), 0)
        << ImgGetLastError();
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);

    const auto facts = ReadJpegFacts(file.string(), /*decode=*/true);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->width, 321u);
    EXPECT_EQ(facts->height, 203u);
    EXPECT_EQ(facts->components, 3);
    EXPECT_EQ(facts->colourSpace, JCS_YCbCr);
    EXPECT_EQ(facts->progressive, progressive);
    EXPECT_EQ(facts->multipleScans, progressive);
    // 4:2:0, as cjpeg writes by default.
    EXPECT_EQ(facts->lumaHSampling, 2);
    EXPECT_EQ(facts->lumaVSampling, 2);
    // Coding is lossy, so only the average error is bounded; single samples may differ by more.
    EXPECT_LT(MeanAbsoluteError(facts->rgb, picture), 3.0);
}

// The file is exactly what libjpeg writes with cjpeg's defaults plus optimised Huffman tables
// (and the standard progression), and smaller than with the default tables.
TEST_P(JpegWriterModes, WritesOptimisedHuffmanTables) {
    const bool progressive = GetParam();
    const auto picture = GradientPicture(200, 150);
    ScratchDir dir;
    const auto file = dir.File("out.jpg");
    ASSERT_NE(ImgWriteJpeg(file.string().c_str(), picture.data(), 200, 150, 80, 1, progressive), 0);
    JpegFixtureOptions options;
    options.quality = 80;
    options.progressive = progressive;
    options.optimize = true;
    // Both references share the quality and mode of the written file and differ from each other
    // only in the optimize flag.
    const auto optimised = EncodeJpegFixture(picture, 200, 150, options);
    options.optimize = false;
    const auto standard = EncodeJpegFixture(picture, 200, 150, options);
    const auto written = FileBytes(file);
    EXPECT_EQ(written, optimised);
    // libjpeg computes optimal tables for progressive files whatever the flag says, so there the
    // two references would not differ in size.
    if (!progressive) {
        EXPECT_LT(written.size(), standard.size());
    }
}

// The lambda names the instances by mode instead of by index. Googletest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(BaselineAndProgressive, JpegWriterModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Progressive" : "Baseline"; });

TEST(JpegWriterQuality, OutOfRangeQualityIsClamped) {
    const auto picture = GradientPicture(64, 64);
    ScratchDir dir;
    // EXPECT_NE is used because ASSERT_NE returns without a value, which does not compile in a
    // lambda that returns the file's bytes.
    auto write = [&](const char* name, int quality) {
        const auto file = dir.File(name);
        EXPECT_NE(ImgWriteJpeg(file.string().c_str(), picture.data(), 64, 64, quality, 1, 0), 0);
        return FileBytes(file);
    };
    EXPECT_EQ(write("q150.jpg", 150), write("q100.jpg", 100));
    EXPECT_EQ(write("q-20.jpg", -20), write("q0.jpg", 0));
    // Equal bytes alone would also result if quality were ignored; the growing sizes show that it
    // takes effect.
    EXPECT_LT(write("q0.jpg", 0).size(), write("q50.jpg", 50).size());
    EXPECT_LT(write("q50.jpg", 50).size(), write("q100.jpg", 100).size());
}

TEST(JpegWriterFailures, BadArgumentsGiveCode5) {
    const auto picture = GradientPicture(4, 4);
    ScratchDir dir;
    const std::string file = dir.File("out.jpg").string();
    EXPECT_EQ(ImgWriteJpeg(nullptr, picture.data(), 4, 4, 75, 1, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgWriteJpeg(file.c_str(), nullptr, 4, 4, 75, 1, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    EXPECT_EQ(ImgWriteJpeg(file.c_str(), picture.data(), 0, 4, 75, 1, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // 70000 does not fit the 16-bit width field of a JPEG frame header. The picture holds only 4 x
    // 4 pixels, so the call must be refused before any row is read.
    EXPECT_EQ(ImgWriteJpeg(file.c_str(), picture.data(), 70000, 1, 75, 1, 0), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    // None of the refused calls may have created the output file, not even an empty one.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(JpegWriterFailures, FailedWriteLeavesNothingBehind) {
    const auto picture = GradientPicture(64, 400);
    // Everything but the path is fixed here, so the shared helpers can run the same write under
    // their own failure conditions.
    auto write = [&](const char* file) {
        return ImgWriteJpeg(file, picture.data(), 64, 400, 75, 1, 1);
    };
    ExpectCancelledWriteKeepsOldFile(write);
    ExpectUnwritablePlaceFails(write);
}

TEST(JpegWriterFailures, SuccessReplacesTheOldFile) {
    const auto picture = GradientPicture(16, 16);
    ScratchDir dir;
    const auto file = dir.File("out.jpg");
    WriteBytes(file, {'o', 'l', 'd'});
    ASSERT_NE(ImgWriteJpeg(file.string().c_str(), picture.data(), 16, 16, 75, 1, 0), 0);
    // The old content is no JPEG, so readable facts prove that it was replaced. The single entry
    // checked next shows that no temporary file remains beside it.
    EXPECT_TRUE(ReadJpegFacts(file.string()).has_value());
    EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(JpegWriterProgress, ReportsEveryRow) {
    const auto picture = GradientPicture(32, 300);
    ScratchDir dir;
    // The probe is not used by name again; its results are read from static members, but it has to
    // exist before the write starts.
    ProgressProbe probe;
    ASSERT_NE(ImgWriteJpeg(dir.File("out.jpg").string().c_str(), picture.data(), 32, 300, 75, 1, 0),
              0);
    // Only a lower bound is set on the number of calls, so the reporting interval may change, but
    // the last report must be 300 of 300 rows.
    EXPECT_GT(ProgressProbe::calls, 5u);
    EXPECT_EQ(ProgressProbe::lastDone, 300u);
    EXPECT_EQ(ProgressProbe::lastTotal, 300u);
}

}  // namespace
