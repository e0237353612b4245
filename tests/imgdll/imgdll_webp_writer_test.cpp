// ImgWriteWebp: a real lossy WebP file (signature, decoded back close to the source), quality
// that matters, the EXIF chunk when picture information is given, argument checks and the
// writers' failure contract.
#include "codec_test_support.h"
#include "netpbm_test_support.h"

#include <gtest/gtest.h>

#include <webp/demux.h>

#include <cstring>

namespace {

using namespace codec_test;

// Writes generated pictures with ImgWriteWebp into a scratch directory and judges the files from
// outside: raw signature bytes, libwebp's demuxer for chunks, and ImgReadWebp for the pixels. A
// nonzero return means success, and the refusal test pairs a zero return with the code from
// ImgGetLastError. The tests share nothing but these dimensions and the two helpers, ChunkOf and
// HasWebpSignature.
constexpr unsigned kWidth = 120;
constexpr unsigned kHeight = 80;

// The payload of the file's chunk `fourcc`, or nothing (a missing chunk, or not a WebP file).
std::optional<std::vector<uint8_t>> ChunkOf(const std::vector<uint8_t>& file, const char* fourcc) {
    // WebPData only borrows the bytes, and the demuxer keeps pointing into them, so `file` has to
    // outlive `demux`.
    const WebPData data = {file.data(), file.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return std::nullopt;
    std::optional<std::vector<uint8_t>> payload;
    WebPChunkIterator chunk;
    // Chunk numbers count from 1, so this asks for the first chunk of that name; when there is
    // none, `payload` stays empty.
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk) != 0) {
        // Copied out here because the iterator's bytes belong to the demuxed data.
        payload.emplace(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
    WebPDemuxDelete(demux);
    return payload;
}

bool HasWebpSignature(const std::vector<uint8_t>& file) {
    // The length test comes first so that the second memcmp, which reads bytes 8 to 11, stays in
    // range. Bytes 4 to 7 hold the RIFF size and are not compared.
    return file.size() > 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
           std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

TEST(WebpWriter, WritesALossyFileThatReadsBackClose) {
    const ScratchDir dir;
    const std::vector<uint8_t> rgb = SmoothPicture(kWidth, kHeight);
    size_t lowSize = 0;
    // The order matters: the pass at 20 stores `lowSize`, which the pass at 95 then has to exceed.
    // Both passes write the same name, so the second also replaces an existing file.
    for (const int quality : {20, 95}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const fs::path file = dir.File("out.webp");
        ASSERT_NE(ImgWriteWebp(file.c_str(), rgb.data(), kWidth, kHeight, quality, nullptr), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_NONE);
        const std::vector<uint8_t> bytes = FileBytes(file);
        ASSERT_TRUE(HasWebpSignature(bytes));
        // A plain lossy file: the frame straight after the header, no EXIF chunk.
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8 ");
        EXPECT_FALSE(ChunkOf(bytes, "EXIF").has_value());
        const Decoded decoded = Read(ImgReadWebp, file);
        ASSERT_EQ(Outcome(decoded), "ok 120x80");
        // Compare reports 256 for buffers of different length, so a wrong size fails the bound
        // below too.
        const Difference d = Compare(decoded.rgb, rgb);
        EXPECT_LE(d.mean, quality == 95 ? 1.5 : 4.0);
        if (quality == 20) lowSize = bytes.size();
        if (quality == 95) {
            EXPECT_GT(bytes.size(), lowSize);
        }
    }
}

TEST(WebpWriter, PictureInformationGoesIntoAnExifChunk) {
    const ScratchDir dir;
    const std::vector<uint8_t> rgb = SmoothPicture(kWidth, kHeight);
    // A TIFF-structured block: header and an empty directory are enough for the container.
    const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const ImgPictureInfo info = {exif.data(), exif.size()};
    const fs::path file = dir.File("with-exif.webp");
    ASSERT_NE(ImgWriteWebp(file.c_str(), rgb.data(), kWidth, kHeight, 80, &info), 0);
    const std::vector<uint8_t> bytes = FileBytes(file);
    ASSERT_TRUE(HasWebpSignature(bytes));
    // Comparing the optional with the vector checks both presence and content: a missing chunk is
    // unequal to any vector.
    EXPECT_EQ(ChunkOf(bytes, "EXIF"), exif);
    EXPECT_EQ(Outcome(Read(ImgReadWebp, file)), "ok 120x80");
    // Information without EXIF writes the plain file.
    const ImgPictureInfo empty = {nullptr, 0};
    // Writes over the file that carried EXIF, so the check below also shows that the old chunk did
    // not survive.
    ASSERT_NE(ImgWriteWebp(file.c_str(), rgb.data(), kWidth, kHeight, 80, &empty), 0);
    EXPECT_FALSE(ChunkOf(FileBytes(file), "EXIF").has_value());
}

TEST(WebpWriter, BadArgumentsAreRefusedAndNothingIsWritten) {
    const ScratchDir dir;
    const fs::path file = dir.File("out.webp");
    // Big enough for 16384x1 as well as 1x16384, so the oversized cases pass a real buffer and
    // differ from a valid call by their dimension alone; WebP stops at 16383.
    const std::vector<uint8_t> rgb(3 * 16384, 128);
    const ImgPictureInfo noBlock = {nullptr, 10};
    struct Case {
        const char* name;
        const char* file;
        const uint8_t* rgb;
        unsigned width, height;
        const ImgPictureInfo* info;
    } cases[] = {
        {"no file name", nullptr, rgb.data(), 4, 4, nullptr},
        {"no pixels", file.c_str(), nullptr, 4, 4, nullptr},
        {"no width", file.c_str(), rgb.data(), 0, 4, nullptr},
        {"no height", file.c_str(), rgb.data(), 4, 0, nullptr},
        {"wider than WebP holds", file.c_str(), rgb.data(), 16384, 1, nullptr},
        {"taller than WebP holds", file.c_str(), rgb.data(), 1, 16384, nullptr},
        {"EXIF size without its bytes", file.c_str(), rgb.data(), 4, 4, &noBlock},
    };
    // The file must not exist before any case, or the exists check would prove nothing. That is
    // why the calls that succeed come after this loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImgWriteWebp(c.file, c.rgb, c.width, c.height, 80, c.info), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
        EXPECT_FALSE(fs::exists(file));
    }
    // Quality outside 0-100 is clamped, not refused.
    EXPECT_NE(ImgWriteWebp(file.c_str(), rgb.data(), 4, 4, 500, nullptr), 0);
    EXPECT_NE(ImgWriteWebp(file.c_str(), rgb.data(), 4, 4, -5, nullptr), 0);
}

TEST(WebpWriter, FailuresLeaveTheOldFile) {
    const std::vector<uint8_t> rgb = SmoothPicture(kWidth, kHeight);
    // The lambda leaves only the path open, so the shared helper picks the target and sees the
    // writer's own return value.
    ExpectCancelledWriteKeepsOldFile([&](const char* file) {
        return ImgWriteWebp(file, rgb.data(), kWidth, kHeight, 80, nullptr);
    });
    ExpectUnwritablePlaceFails([&](const char* file) {
        return ImgWriteWebp(file, rgb.data(), kWidth, kHeight, 80, nullptr);
    });
}

}  // namespace
