// ImgWriteAvif: files read back by libheif and by the library's own reader (signature, size,
// pixels within lossy tolerance, quality, EXIF), bad arguments and the failure contract.
#include "codec_test_support.h"
#include "heif/avif_writer.h"
#include "heif_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace codec_test;
using namespace heif_test;

// Exercises ImgWriteAvif by writing generated gradients to a scratch folder and examining the
// results. Pictures come back through ImgReadHeif and are compared by average sample error, since
// the encoding is lossy and exact equality cannot be expected. EXIF data is instead fetched with
// libheif directly, so that check does not depend on the library's own reader. The remaining tests
// cover the quality mapping, refused arguments and writes that fail. Most tests go through this
// wrapper, while those that need a null or bare file name call ImgWriteAvif themselves.
int Write(const fs::path& file, const std::vector<uint8_t>& rgb, unsigned width, unsigned height,
          int quality, const ImgPictureInfo* info = nullptr) {
    return ImgWriteAvif(file.string().c_str(), rgb.data(), width, height, quality, info);
}

// Averages the absolute difference over the samples of a, so b must be at least as long. For {10,
// 20} against {13, 20} the result is 1.5; an empty a gives 0 and avoids dividing by zero.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return a.empty() ? 0 : sum / double(a.size());
}

TEST(AvifWriter, RoundTripsThroughTheReader) {
    struct Case {
        unsigned width, height;
        int quality;
        double mostMeanDifference;
    };
    // Odd sizes too: 4:2:0 needs even sides inside the codec, the file keeps the exact size.
    const Case cases[] = {
        {96, 64, 90, 4.0}, {33, 17, 90, 5.0}, {1, 1, 75, 8.0}, {64, 48, 20, 10.0}};
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " quality " +
                     std::to_string(c.quality));
        const auto picture = GradientPicture(c.width, c.height);
        const fs::path file = dir.File("out.avif");
        ASSERT_EQ(Write(file, picture, c.width, c.height, c.quality), 1);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
        const auto bytes = FileBytes(file);
        // Guards the slice below: an ISO media file opens with a 4-byte box size, then "ftyp" and
        // the major brand, which together fill bytes 4 to 11.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), "ftypavif");
        const Decoded decoded = Read(ImgReadHeif, file);
        // The size checks are fatal because MeanDifference indexes both buffers by the length of
        // the first.
        ASSERT_EQ(decoded.width, c.width) << Outcome(decoded);
        ASSERT_EQ(decoded.height, c.height);
        EXPECT_LE(MeanDifference(decoded.rgb, picture), c.mostMeanDifference);
    }
}

TEST(AvifWriter, HigherQualityKeepsMoreOfThePicture) {
    ScratchDir dir;
    const auto picture = GradientPicture(128, 96);
    std::vector<size_t> sizes;
    std::vector<double> errors;
    for (const int quality : {20, 50, 75, 95}) {
        const fs::path file = dir.File("q" + std::to_string(quality) + ".avif");
        ASSERT_EQ(Write(file, picture, 128, 96, quality), 1);
        sizes.push_back(FileBytes(file).size());
        errors.push_back(MeanDifference(Read(ImgReadHeif, file).rgb, picture));
    }
    for (size_t i = 1; i < sizes.size(); ++i) {
        // Sizes must grow strictly from one quality to the next, whereas the error may stay equal
        // but must not rise.
        EXPECT_GT(sizes[i], sizes[i - 1]) << "step " << i;
        EXPECT_LE(errors[i], errors[i - 1]) << "step " << i;
    }
}

TEST(AvifWriter, QualityFollowsTheJpegScale) {
    // Rising, clamped at both ends, and never the lossless 100.
    EXPECT_EQ(imgdll::heif::AvifQualityFor(-20), imgdll::heif::AvifQualityFor(0));
    EXPECT_EQ(imgdll::heif::AvifQualityFor(400), imgdll::heif::AvifQualityFor(100));
    for (int q = 1; q <= 100; ++q) {
        // Neighbouring qualities may share a value, so this loop alone would accept a constant
        // mapping; the strict comparison of 20 with 95 rules that out.
        EXPECT_LE(imgdll::heif::AvifQualityFor(q - 1), imgdll::heif::AvifQualityFor(q)) << q;
    }
    EXPECT_LT(imgdll::heif::AvifQualityFor(20), imgdll::heif::AvifQualityFor(95));
    EXPECT_LT(imgdll::heif::AvifQualityFor(100), 100);
}

// The EXIF blocks attached to `file`, as libheif reads them.
std::vector<std::vector<uint8_t>> ExifBlocks(const fs::path& file) {
    std::vector<std::vector<uint8_t>> blocks;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    // The handle exists only when both calls succeed, so it is released inside this branch, while
    // the context is freed on every path. A file that cannot be read gives an empty list.
    if (heif_context_read_from_file(context, file.string().c_str(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        heif_item_id ids[4];
        // At most four IDs are returned, the capacity of the array.
        const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", ids, 4);
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> block(heif_image_handle_get_metadata_size(handle, ids[i]));
            if (heif_image_handle_get_metadata(handle, ids[i], block.data()).code ==
                heif_error_Ok) {
                blocks.push_back(block);
            }
        }
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return blocks;
}

TEST(AvifWriter, AttachesTheExifBlock) {
    // A little-endian TIFF header and an empty first directory.
    const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto picture = GradientPicture(16, 16);
    ScratchDir dir;
    const ImgPictureInfo info{exif.data(), exif.size()};
    ASSERT_EQ(Write(dir.File("exif.avif"), picture, 16, 16, 80, &info), 1);
    const auto blocks = ExifBlocks(dir.File("exif.avif"));
    ASSERT_EQ(blocks.size(), 1u);
    // The item holds a 4-byte offset to the TIFF header, then the block.
    ASSERT_GE(blocks[0].size(), exif.size());
    // Comparing from the end skips whatever prefix the item carries. With the 4-byte offset, the
    // 14 bytes of EXIF start at index 4 of an 18-byte block.
    EXPECT_TRUE(std::equal(exif.begin(), exif.end(), blocks[0].end() - exif.size()));

    const ImgPictureInfo empty{nullptr, 0};
    // A null info and an info with no bytes must both produce a file without EXIF. The cast gives
    // the list a single element type, which a bare nullptr beside &empty would not.
    for (const ImgPictureInfo* none : {static_cast<const ImgPictureInfo*>(nullptr), &empty}) {
        ASSERT_EQ(Write(dir.File("plain.avif"), picture, 16, 16, 80, none), 1);
        EXPECT_TRUE(ExifBlocks(dir.File("plain.avif")).empty());
    }
}

TEST(AvifWriter, RefusesBadArguments) {
    ScratchDir dir;
    const auto picture = GradientPicture(4, 4);
    const std::string file = dir.File("bad.avif").string();
    // A null pointer with a nonzero size is an error, unlike the null pointer with size 0 that
    // AttachesTheExifBlock expects to be accepted.
    const ImgPictureInfo missingExif{nullptr, 10};
    struct Case {
        const char* name;
        const char* file;
        const uint8_t* rgb;
        unsigned width, height;
        const ImgPictureInfo* info;
    };
    // Each case spoils one thing and keeps the rest valid. The 65537-wide case still passes the
    // 4x4 buffer of 48 bytes, so the refusal has to come before any pixel beyond it is read.
    const Case cases[] = {
        {"no file name", nullptr, picture.data(), 4, 4, nullptr},
        {"no pixels", file.c_str(), nullptr, 4, 4, nullptr},
        {"no width", file.c_str(), picture.data(), 0, 4, nullptr},
        {"no height", file.c_str(), picture.data(), 4, 0, nullptr},
        {"wider than AV1", file.c_str(), picture.data(), 65537, 1, nullptr},
        {"EXIF size without bytes", file.c_str(), picture.data(), 4, 4, &missingExif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImgWriteAvif(c.file, c.rgb, c.width, c.height, 80, c.info), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    }
    // A refused call must not leave even an empty or temporary file in the folder.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(AvifWriter, FailuresLeaveTheTargetAlone) {
    const auto picture = GradientPicture(64, 300);
    // Fixes everything but the path, which the shared helpers supply. The picture is captured by
    // reference and must outlive both calls.
    const auto write = [&](const char* file) {
        return ImgWriteAvif(file, picture.data(), 64, 300, 80, nullptr);
    };
    ExpectUnwritablePlaceFails(write);
    ExpectCancelledWriteKeepsOldFile(write);
}

}  // namespace
