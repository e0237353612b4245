// Picture information: which EXIF entries a written picture keeps, and finding the EXIF block in
// each kind of file the library reads.
#include "codec_test_support.h"
#include "jpeg_test_support.h"
#include "picture_info/exif_filter.h"
#include "picture_info_test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace picture_info_test;
using codec_test::ScratchDir;
using codec_test::WriteBytes;

// Checks that filtering an EXIF block leaves the allowed entries and nothing else, and that the
// picture reader finds the same block in each container the tests build. The filter tests run
// fixture blocks through the filter, parse source and result with libexif and compare entries. The
// container tests wrap one fixture block in bytes assembled by hand or by an encoder, write them
// to a scratch directory and read them back through the library. What the filter returns when
// called directly serves as the reference there, so those tests depend on the filter tests passing
// first.
std::vector<uint8_t> Kept(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> kept;
    EXPECT_EQ(imgdll::picture_info::KeepAllowedEntries(block, kept), IMG_ERR_NONE);
    return kept;
}

// Nothing of the dropped entries in any directory, no GPS or interoperability directory, no
// thumbnail, and the orientation upright.
void ExpectNothingDropped(ExifData* data) {
    // Tags are searched in every directory, not just their usual one, so an entry that was moved
    // instead of dropped is caught too.
    for (const uint16_t dropped : DroppedTags()) {
        for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
            EXPECT_EQ(Find(data, static_cast<ExifIfd>(ifd), dropped), nullptr)
                << "tag " << std::hex << dropped << " in directory " << ifd;
        }
    }
    EXPECT_EQ(data->ifd[EXIF_IFD_GPS]->count, 0u);
    EXPECT_EQ(data->ifd[EXIF_IFD_1]->count, 0u);
    EXPECT_EQ(data->ifd[EXIF_IFD_INTEROPERABILITY]->count, 0u);
    EXPECT_EQ(data->size, 0u);  // thumbnail
    // Orientation must be present, not merely harmless: a non-empty result carries it with the
    // value 1 even when the source said otherwise. A failed ASSERT here leaves this helper only,
    // and the calling test goes on.
    ExifEntry* orientation = Find(data, EXIF_IFD_0, tag::kOrientation);
    ASSERT_NE(orientation, nullptr);
    // The value is stored in the block's own byte order, so 1 is the bytes 1, 0 in an Intel block
    // and 0, 1 in a Motorola one.
    EXPECT_EQ(exif_get_short(orientation->data, exif_data_get_byte_order(data)), 1);
}

// GoogleTest puts the instantiation name before the suite name (ByteOrders/KeptEntries), which is
// why plain TESTs can use the name KeptEntries as well without clashing with this fixture.
class KeptEntries : public testing::TestWithParam<ExifByteOrder> {};

TEST_P(KeptEntries, OnlyTheAllowedEntriesSurviveUnchanged) {
    const std::vector<uint8_t> source = PhotoExif(GetParam());
    const OwnedExif before = Parse(source);
    // Absence after filtering proves something only if the source had GPS data and a thumbnail to
    // lose, so both are required up front.
    ASSERT_NE(Find(before.get(), EXIF_IFD_GPS, tag::kGpsLatitude), nullptr);  // the fixture
    ASSERT_NE(before->size, 0u);

    const std::vector<uint8_t> kept = Kept(source);
    ASSERT_FALSE(kept.empty());
    const OwnedExif after = Parse(kept);
    // The filter keeps the source's byte order. The comparison of raw value bytes below relies on
    // this, since a converted block would hold equal numbers in different bytes.
    EXPECT_EQ(exif_data_get_byte_order(after.get()), GetParam());
    for (const KeptTag& k : KeptTags()) {
        const ExifEntry* want = Find(before.get(), k.ifd, k.tag);
        const ExifEntry* got = Find(after.get(), k.ifd, k.tag);
        // Both pointers are asserted before use because Find gives null for an entry that is not
        // there.
        ASSERT_NE(want, nullptr);
        ASSERT_NE(got, nullptr) << "tag " << std::hex << k.tag;
        EXPECT_EQ(got->format, want->format);
        EXPECT_EQ(got->components, want->components);
        EXPECT_EQ(std::vector<uint8_t>(got->data, got->data + got->size),
                  std::vector<uint8_t>(want->data, want->data + want->size));
    }
    ExpectNothingDropped(after.get());
    // Kept again, a kept block stays as it is.
    EXPECT_EQ(Kept(kept), kept);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, KeptEntries,
                         testing::Values(EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA));

// An upright orientation is added only to a block that keeps something else; orientation, a serial
// number and GPS data on their own must give an empty result, not a block with just the
// orientation.
TEST(KeptEntries, BlockWithNothingAllowedKeepsNothing) {
    OwnedExif data(exif_data_new());
    // With this option on, libexif may correct data to the specification and add mandatory
    // entries. It is off so that the three entries added below are what the block contains.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    AddShort(data.get(), EXIF_IFD_0, tag::kOrientation, 6);
    AddText(data.get(), EXIF_IFD_EXIF, tag::kBodySerialNumber, "SN-1");
    AddText(data.get(), EXIF_IFD_GPS, tag::kGpsLatitudeRef, "S");
    unsigned char* saved = nullptr;
    unsigned size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    // libexif saves the block behind the six bytes "Exif\0\0", while the filter expects the TIFF
    // header first, so they are skipped.
    const std::vector<uint8_t> block(saved + 6, saved + size);
    // libexif allocated the buffer and leaves it to the caller, who may free it now because block
    // holds a copy.
    std::free(saved);
    EXPECT_TRUE(Kept(block).empty());
}

// A directory with its entries out of order (as some writers leave them) gives the block the
// sorted one gives: kept information is the same bytes however it was laid out.
TEST(KeptEntries, EntryOrderDoesNotChangeTheBlock) {
    // IFD0 at 8 with two entries (Model, Make), each text stored after the directory.
    const auto block = [](bool makeFirst) {
        // Little-endian entry: tag 0x010F, type 2 (text), 6 bytes, at offset 38. That offset is 8
        // for the header, 2 for the entry count, 2 * 12 for the entries and 4 for the
        // next-directory offset. Model follows at 38 + 6 = 44. Changing the number of entries or
        // the length of Maker means changing these offsets.
        const std::vector<uint8_t> make = {0x0F, 0x01, 2, 0, 6, 0, 0, 0, 38, 0, 0, 0};
        const std::vector<uint8_t> model = {0x10, 0x01, 2, 0, 7, 0, 0, 0, 44, 0, 0, 0};
        std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
        // Both arms name existing vectors of the same type, so the conditional yields the vector
        // itself and not a copy; begin and end therefore belong to the same object.
        tiff.insert(tiff.end(), (makeFirst ? make : model).begin(),
                    (makeFirst ? make : model).end());
        tiff.insert(tiff.end(), (makeFirst ? model : make).begin(),
                    (makeFirst ? model : make).end());
        // The explicit lengths 6 and 7 include the closing zero, which the entries count too.
        // Without them the strings would stop before it and Model's offset would be one too high.
        const std::string texts = std::string("Maker\0", 6) + std::string("Model1\0", 7);
        // A next-directory offset of zero ends the chain, so there is no thumbnail directory.
        tiff.insert(tiff.end(), {0, 0, 0, 0});
        tiff.insert(tiff.end(), texts.begin(), texts.end());
        return tiff;
    };
    const std::vector<uint8_t> sorted = Kept(block(true));
    ASSERT_FALSE(sorted.empty());
    EXPECT_EQ(Kept(block(false)), sorted);
    EXPECT_EQ(Kept(sorted), sorted);
}

// Every cut of a real block, and blocks whose offsets lead anywhere, are read safely: the result
// is empty or a block that still holds nothing it must not.
TEST(KeptEntries, DamagedBlocksKeepOnlyWhatIsWhole) {
    const std::vector<uint8_t> source = PhotoExif(EXIF_BYTE_ORDER_INTEL);
    for (size_t length = 0; length < source.size(); ++length) {
        const std::vector<uint8_t> cut(source.begin(), source.begin() + length);
        const std::vector<uint8_t> kept = Kept(cut);
        // An empty result is a correct answer for a cut block, and there is nothing in it to
        // parse.
        if (kept.empty()) continue;
        const OwnedExif after = Parse(kept);
        ExpectNothingDropped(after.get());
    }
    // Starts behind the byte-order mark and the number 42, so the header is still recognised. The
    // step of 7 is odd, so the overwritten four bytes fall on all alignments within the 12-byte
    // entries and hit tags, counts and offsets in turn.
    for (size_t pos = 4; pos + 4 <= source.size(); pos += 7) {
        std::vector<uint8_t> wild = source;
        // As an offset or a count this is the largest 32-bit value, where a careless sum wraps:
        // 0xFFFFFFFF + 8 becomes 7 in 32 bits and looks like a valid position.
        wild[pos] = wild[pos + 1] = wild[pos + 2] = wild[pos + 3] = 0xFF;
        std::vector<uint8_t> kept;
        // Damage is not an error for the filter, it still reports IMG_ERR_NONE. What it kept is
        // not examined in this loop.
        EXPECT_EQ(imgdll::picture_info::KeepAllowedEntries(wild, kept), IMG_ERR_NONE);
    }
    // The directory offset 8 equals the block's length, so there is no room even for the entry
    // count.
    EXPECT_TRUE(Kept({'I', 'I', 42, 0, 8, 0, 0, 0}).empty());
    // Here the directory is complete but empty, and the byte-order mark is neither II nor MM.
    EXPECT_TRUE(Kept({'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}).empty());
}

// ---- Finding the block in each kind of file -------------------------------------------------

void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
    // Highest byte first, as PNG lengths and JPEG XL box sizes need: 20 becomes 0, 0, 0, 20.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    // Lowest byte first, as RIFF sizes need: 10 becomes 10, 0, 0, 0.
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
void Append(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> WithExifHeader(const std::vector<uint8_t>& block) {
    // The prefix that marks an APP1 segment as EXIF; the TIFF header follows directly.
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    Append(out, block);
    return out;
}

void AppendPngChunk(std::vector<uint8_t>& png, const std::string& type,
                    const std::vector<uint8_t>& data) {
    // The length counts the data alone, without type and checksum.
    AppendBe32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type.begin(), type.end());
    Append(typed, data);
    Append(png, typed);
    // The checksum covers type and data but not the length, which is why those two are joined in
    // one buffer first.
    AppendBe32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A PNG with a header and the chunk (if any) before IEND; the locator needs no pixels.
std::vector<uint8_t> Png(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width 1, height 1, 8 bits per sample, colour type 2 (RGB), then the default compression,
    // filter and interlace methods.
    AppendPngChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    if (!type.empty()) AppendPngChunk(png, type, data);
    AppendPngChunk(png, "IEND", {});
    return png;
}

// The text ImageMagick keeps an EXIF block in: "\nexif\n", the length, then rows of hex digits.
std::vector<uint8_t> RawProfileText(const std::vector<uint8_t>& payload) {
    char length[32];
    // Padded with spaces to at least eight characters, so a payload of 1000 bytes gives four
    // spaces and "1000".
    std::snprintf(length, sizeof length, "%8zu", payload.size());
    std::string text = std::string("\nexif\n") + length;
    static const char* const kDigits = "0123456789abcdef";
    for (size_t i = 0; i < payload.size(); ++i) {
        // True for byte 0 as well, so the first line break ends the length line. After that each
        // row holds 36 bytes, or 72 digits.
        if (i % 36 == 0) text += '\n';
        text += kDigits[payload[i] >> 4];
        text += kDigits[payload[i] & 15];
    }
    text += '\n';
    return {text.begin(), text.end()};
}

std::vector<uint8_t> PngTextChunk(const std::vector<uint8_t>& payload, bool compressed) {
    std::vector<uint8_t> data;
    Append(data, std::string("Raw profile type exif"));
    // The zero ends the keyword. In a tEXt chunk the text comes next, in a zTXt chunk the
    // compression method does.
    data.push_back(0);
    const std::vector<uint8_t> text = RawProfileText(payload);
    if (!compressed) {
        Append(data, text);
        return data;
    }
    data.push_back(0);  // zlib
    // compressBound gives the worst case for the buffer; compress then replaces size with the
    // length really used, and the vector is cut to it.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, text.data(), static_cast<uLong>(text.size()));
    packed.resize(size);
    Append(data, packed);
    return data;
}

std::vector<uint8_t> Webp(const std::vector<uint8_t>& exifChunk) {
    std::vector<uint8_t> body;
    Append(body, std::string("WEBP"));
    Append(body, std::string("VP8X"));
    AppendLe32(body, 10);
    Append(body, std::vector<uint8_t>{0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // EXIF flag, 1x1
    Append(body, std::string("EXIF"));
    AppendLe32(body, static_cast<uint32_t>(exifChunk.size()));
    Append(body, exifChunk);
    // RIFF chunks start at even positions. The padding byte is left out of the chunk's own size
    // above but counted in the RIFF size, which is taken from the whole body.
    if (exifChunk.size() % 2 != 0) body.push_back(0);
    std::vector<uint8_t> riff;
    Append(riff, std::string("RIFF"));
    AppendLe32(riff, static_cast<uint32_t>(body.size()));
    Append(riff, body);
    return riff;
}

std::vector<uint8_t> JxlContainer(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> jxl = {0, 0, 0, 12, 'J', 'X', 'L', ' ', '\r', '\n', 0x87, '\n'};
    // The box size includes its own header: 4 for the size, 8 for type and brand, 4 for the
    // version and 4 for the compatible brand make 20.
    AppendBe32(jxl, 20);
    Append(jxl, std::string("ftypjxl "));
    AppendBe32(jxl, 0);
    Append(jxl, std::string("jxl "));
    // A 2-byte gap before the TIFF header, as the offset prefix allows.
    AppendBe32(jxl, static_cast<uint32_t>(8 + 4 + 2 + block.size()));
    Append(jxl, std::string("Exif"));
    // The prefix counts the bytes between itself and the TIFF header, so a reader that ignores it
    // would start on the two zeros and find no byte-order mark.
    AppendBe32(jxl, 2);
    Append(jxl, std::vector<uint8_t>{0, 0});
    Append(jxl, block);
    AppendBe32(jxl, 8);
    Append(jxl, std::string("jxlc"));
    return jxl;
}

struct ReadInfo {
    int code = IMG_ERR_NONE;
    std::vector<uint8_t> block;
};

ReadInfo ReadPictureInfo(const codec_test::fs::path& file) {
    ReadInfo result;
    const imgdll::OwnedHandle handle(ImgReadPictureInfo(file.string().c_str()));
    // Taken right after the read, before another library call can replace it. A null handle alone
    // does not tell "no information" from a failure, the code does.
    result.code = ImgGetLastError();
    if (handle) {
        const imgdll::HandleLock bytes = handle.Lock();
        // Copied while the lock is held, because the memory belongs to the handle and goes with it
        // on return.
        result.block.assign(bytes.begin(), bytes.end());
    }
    return result;
}

struct ContainerCase {
    // Serves as file name and as test name, so it may contain only letters, digits and
    // underscores.
    const char* name;
    std::vector<uint8_t> (*make)(const std::vector<uint8_t>& block);
};

const ContainerCase kContainers[] = {
    {"jpeg_app1",
     [](const std::vector<uint8_t>& block) {
         codec_test::JpegFixtureOptions options;
         options.app1 = WithExifHeader(block);
         return codec_test::EncodeJpegFixture(std::vector<uint8_t>(3 * 4 * 4, 128), 4, 4, options);
     }},
    {"png_exif_chunk", [](const std::vector<uint8_t>& block) { return Png("eXIf", block); }},
    {"png_raw_profile_text",
     [](const std::vector<uint8_t>& block) {
         return Png("tEXt", PngTextChunk(WithExifHeader(block), false));
     }},
    {"png_raw_profile_compressed",
     [](const std::vector<uint8_t>& block) {
         return Png("zTXt", PngTextChunk(WithExifHeader(block), true));
     }},
    {"tiff_itself", [](const std::vector<uint8_t>& block) { return block; }},
    {"webp_exif_chunk", [](const std::vector<uint8_t>& block) { return Webp(block); }},
    {"webp_exif_chunk_with_header",
     [](const std::vector<uint8_t>& block) { return Webp(WithExifHeader(block)); }},
    {"jxl_exif_box", [](const std::vector<uint8_t>& block) { return JxlContainer(block); }},
};

class PictureInfoOfFile : public testing::TestWithParam<ContainerCase> {};

TEST_P(PictureInfoOfFile, FindsAndFiltersTheBlock) {
    ScratchDir dir;
    const std::vector<uint8_t> block = PhotoExif(EXIF_BYTE_ORDER_MOTOROLA);
    // The name has no extension, so the format has to be recognised from the file's content.
    const auto file = dir.File(GetParam().name);
    WriteBytes(file, GetParam().make(block));
    const ReadInfo info = ReadPictureInfo(file);
    EXPECT_EQ(info.code, IMG_ERR_NONE);
    EXPECT_EQ(info.block, Kept(block));
}

INSTANTIATE_TEST_SUITE_P(Containers, PictureInfoOfFile, testing::ValuesIn(kContainers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureInfoOfFile, FilesWithoutInformationGiveNullWithoutError) {
    ScratchDir dir;
    // The last two entries promise more than they hold. The JPEG's APP1 segment claims 0x4000 =
    // 16384 bytes and has six after its length; the PNG chunk claims 0x0909 = 2313 bytes and ends
    // within its type. Both count as files without information, not as errors.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"plain.jpg", codec_test::EncodeJpegFixture(std::vector<uint8_t>(3 * 4 * 4, 9), 4, 4)},
        {"plain.png", Png("", {})},
        {"other_text.png", Png("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'})},
        {"not_a_picture.txt", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
        {"cut_jpeg.jpg", {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0}},
        {"cut_png.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 9, 9, 'e', 'X', 'I'}},
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(dir.File(name), bytes);
        const ReadInfo info = ReadPictureInfo(dir.File(name));
        EXPECT_EQ(info.code, IMG_ERR_NONE) << name;
        EXPECT_TRUE(info.block.empty()) << name;
    }
    // Unlike a damaged or foreign file, one that cannot be opened is an error.
    EXPECT_EQ(ReadPictureInfo(dir.File("missing.jpg")).code, IMG_ERR_FILE_OPEN);
    EXPECT_EQ(ImgReadPictureInfo(nullptr), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

// ---- HEIF and AVIF, made by libheif's own encoder from a JPEG that carries the block --------

class PictureInfoOfHeif : public testing::TestWithParam<const char*> {};

TEST_P(PictureInfoOfHeif, ExifItemIsFoundAndFiltered) {
    const char* const kEncoder = "/usr/bin/heif-enc";
    // The encoder is an external program, so a machine without it skips the test instead of
    // failing.
    if (!codec_test::fs::exists(kEncoder)) GTEST_SKIP() << kEncoder << " is not installed";
    ScratchDir dir;
    codec_test::JpegFixtureOptions options;
    options.app1 = WithExifHeader(PhotoExif(EXIF_BYTE_ORDER_INTEL));
    WriteBytes(dir.File("photo.jpg"), codec_test::EncodeJpegFixture(
                                          std::vector<uint8_t>(3 * 16 * 16, 90), 16, 16, options));
    const auto output = dir.File(std::string("photo.") + GetParam());
    // The parameter is turned into a string because comparing the pointers would compare
    // addresses. The single quotes keep paths with spaces together in the shell.
    const std::string command =
        std::string(kEncoder) + (std::string(GetParam()) == "avif" ? " -A" : "") + " -q 50 '" +
        dir.File("photo.jpg").string() + "' -o '" + output.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const ReadInfo info = ReadPictureInfo(output);
    EXPECT_EQ(info.code, IMG_ERR_NONE);
    ASSERT_FALSE(info.block.empty());
    const OwnedExif data = Parse(info.block);
    const ExifEntry* make = Find(data.get(), EXIF_IFD_0, tag::kMake);
    ASSERT_NE(make, nullptr);
    // The comparison reads up to a closing zero, so the kept text must still include its
    // terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(make->data), "Kelvane Optics");
    EXPECT_NE(Find(data.get(), EXIF_IFD_EXIF, tag::kDateTimeOriginal), nullptr);
    ExpectNothingDropped(data.get());
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureInfoOfHeif, testing::Values("heic", "avif"));

}  // namespace
