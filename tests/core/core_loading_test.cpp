// Loading: the reader chosen by the name, what a load installs, and what a failed load says.
#include "core/errors/error_texts.h"
#include "core/files/image_loading.h"
#include "core/session/pixel_memory.h"

#include "core_test_support.h"
#include "support/encoded_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <vector>

namespace core {
namespace {

using namespace testing_support;

struct ReaderCase {
    const char* path;
    ImageReader reader;
};

class ReaderByName : public testing::TestWithParam<ReaderCase> {};

// The text of the path alone must settle the answer: none of these names exists on disk when it is
// asked for.
TEST_P(ReaderByName, LastFourCharactersWithoutRegardToCase) {
    EXPECT_EQ(ReaderForPath(GetParam().path), GetParam().reader) << GetParam().path;
}

// The ending counts with its dot: "y.TIF" ends in ".TIF" and gives Tiff, while "photo.tiff" ends
// in "tiff" and falls back to Jpeg, as does "photo.jpeg". The names "bmp", "a.j" and "" are
// shorter than four characters, so they check that a short name also reaches the fallback.
INSTANTIATE_TEST_SUITE_P(
    Names, ReaderByName,
    testing::Values(
        ReaderCase{"photo.jpg", ImageReader::Jpeg}, ReaderCase{"PHOTO.JPG", ImageReader::Jpeg},
        ReaderCase{"Photo.Jpg", ImageReader::Jpeg}, ReaderCase{"photo.jpeg", ImageReader::Jpeg},
        ReaderCase{"photo.tiff", ImageReader::Jpeg}, ReaderCase{"photo", ImageReader::Jpeg},
        ReaderCase{"a.j", ImageReader::Jpeg}, ReaderCase{"", ImageReader::Jpeg},
        ReaderCase{"/x/y.png", ImageReader::Png}, ReaderCase{"Y.PnG", ImageReader::Png},
        ReaderCase{"y.gif", ImageReader::Gif}, ReaderCase{"y.TIF", ImageReader::Tiff},
        ReaderCase{"y.wmf", ImageReader::Wmf}, ReaderCase{"y.Bmp", ImageReader::Bmp},
        ReaderCase{"y.pcx", ImageReader::Pcx}, ReaderCase{"bmp", ImageReader::Jpeg},
        // The newer formats are known by their content only; by name they stay JPEG.
        ReaderCase{"photo.heic", ImageReader::Jpeg}, ReaderCase{"photo.WEBP", ImageReader::Jpeg},
        ReaderCase{"photo.avif", ImageReader::Jpeg}, ReaderCase{"photo.jxl", ImageReader::Jpeg}));

// An empty `reader` means that the bytes name no format at all. That differs from Jpeg, which a
// lookup by name also uses as its fallback.
struct SignatureCase {
    std::vector<uint8_t> head;
    std::optional<ImageReader> reader;
};

// An ISO media file's first box: `declaredSize` (0: the real size), "ftyp", the major brand,
// minor version 0 and the compatible brands.
std::vector<uint8_t> FileTypeBox(const char* major, std::initializer_list<const char*> compatible,
                                 uint32_t declaredSize = 0) {
    // The fixed 16 bytes are four fields of 4: size, "ftyp", major brand and minor version. Each
    // compatible brand adds 4 more, so a box with "mif1" and "heic" is 24 bytes long.
    const auto size = static_cast<uint32_t>(16 + 4 * compatible.size());
    // A declared size changes only what the field says, never the bytes that follow. This is how
    // the tests build boxes whose claim and content disagree, such as 12 for a box of 16 bytes.
    const uint32_t field = declaredSize ? declaredSize : size;
    // The size is stored with its most significant byte first: 24 becomes 0, 0, 0, 0x18.
    std::vector<uint8_t> box = {uint8_t(field >> 24),
                                uint8_t(field >> 16),
                                uint8_t(field >> 8),
                                uint8_t(field),
                                'f',
                                't',
                                'y',
                                'p'};
    // Exactly four characters are copied, without the terminating zero, so a brand passed in must
    // have at least four.
    box.insert(box.end(), major, major + 4);
    box.insert(box.end(), 4, 0);
    for (const char* brand : compatible) box.insert(box.end(), brand, brand + 4);
    return box;
}

// The vector comes in by value, so the caller's bytes stay whole and can be cut again. The minimum
// keeps `resize` from growing a short input and padding it with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

TEST(ReaderForSignature, KnowsTheNewerFormatsByTheirSignatures) {
    // "WEBP" fills bytes 8 to 11, after the RIFF size field. All 12 bytes are needed, which is why
    // the copy cut to 11 below must not be recognised.
    const std::vector<uint8_t> webp = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'E', 'B', 'P'};
    const std::vector<uint8_t> jxlBox = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // "heic" is the last of ten brands, so the box is 16 + 40 = 56 bytes. The whole box is a match
    // only if the list is searched to its end, and one byte less leaves that brand incomplete and
    // the answer empty.
    const std::vector<uint8_t> longList = FileTypeBox(
        "mp42", {"isom", "mp41", "iso2", "iso4", "iso6", "iso8", "dash", "cmfc", "MiHE", "heic"});
    const SignatureCase cases[] = {
        {FileTypeBox("heic", {"mif1", "heic"}), ImageReader::Heif},
        {FileTypeBox("heix", {}), ImageReader::Heif},
        {FileTypeBox("hevc", {"msf1"}), ImageReader::Heif},
        {FileTypeBox("hevx", {}), ImageReader::Heif},
        {FileTypeBox("avif", {"mif1", "miaf"}), ImageReader::Heif},
        {FileTypeBox("avis", {"msf1"}), ImageReader::Heif},
        // A generic major brand: the compatible brands decide.
        {FileTypeBox("mif1", {"miaf", "MA1B"}), ImageReader::Heif},
        {FileTypeBox("miaf", {"avif"}), ImageReader::Heif},
        {longList, ImageReader::Heif},
        // Other ISO media files: a video, and a brand that lies past the box's end.
        {FileTypeBox("isom", {"iso2", "avc1", "mp41"}), std::nullopt},
        {[] {
             // This box ends at byte 20, and "avif" lies at bytes 24 to 27 of the head. A search
             // that ran over the whole head instead of stopping at the declared size would wrongly
             // answer Heif.
             std::vector<uint8_t> bytes = FileTypeBox("mp42", {"isom"});
             const char trailing[] = {0, 0, 0, 8, 'a', 'v', 'i', 'f'};
             bytes.insert(bytes.end(), trailing, trailing + 8);
             return bytes;
         }(),
         std::nullopt},
        {FileTypeBox("heic", {}, 12), std::nullopt},  // a box too small to hold a brand
        // Truncated heads: the brands it holds decide; a box claiming more is read no further.
        {FileTypeBox("mp42", {"isom", "heic"}, 0x7FFFFFFF), ImageReader::Heif},
        {Cut(longList, longList.size() - 1), std::nullopt},
        {Cut(FileTypeBox("heic", {}), 11), std::nullopt},
        {webp, ImageReader::Webp},
        {Cut(webp, 11), std::nullopt},
        {{'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
        {{0xFF, 0x0A, 0xFA, 0x1F}, ImageReader::Jxl},
        {{0xFF, 0x0A}, ImageReader::Jxl},
        {jxlBox, ImageReader::Jxl},
        {Cut(jxlBox, 11), std::nullopt},
        {{0xFF, 0x0B}, std::nullopt},
    };
    // The rows have no names, so a failure prints the bytes of the head to show which one it was.
    for (const SignatureCase& c : cases)
        EXPECT_EQ(ReaderForSignature(c.head), c.reader) << testing::PrintToString(c.head);
}

// Near misses stand next to the matches. In TIFF the number 42 has to be written in the byte order
// that the first two letters announce, so "II" takes 42, 0 and "MM" takes 0, 42, while "II" with
// 0, 42 is refused. For PCX each refused row changes one of the bytes after the first, so each of
// them has to be checked.
TEST(ReaderForSignature, KnowsTheClassicFormatsAndNothingElse) {
    const SignatureCase cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageReader::Jpeg},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageReader::Png},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, std::nullopt},  // cut short
        {{'G', 'I', 'F', '8', '7', 'a'}, ImageReader::Gif},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageReader::Gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, std::nullopt},
        {{'I', 'I', 42, 0}, ImageReader::Tiff},
        {{'M', 'M', 0, 42}, ImageReader::Tiff},
        {{'I', 'I', 0, 42}, std::nullopt},
        {{'B', 'M', 0x36, 0}, ImageReader::Bmp},
        {{0x0A, 5, 1, 8}, ImageReader::Pcx},
        {{0x0A, 0, 1, 1}, ImageReader::Pcx},
        {{0x0A, 1, 1, 8}, std::nullopt},  // no such version
        {{0x0A, 5, 0, 8}, std::nullopt},  // not run-length encoded
        {{0x0A, 5, 1, 3}, std::nullopt},
        {{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, ImageReader::Wmf},
        {{0x01, 0x00, 0x09, 0x00}, std::nullopt},  // a metafile without the placeable header
        {{}, std::nullopt},
    };
    for (const SignatureCase& c : cases)
        EXPECT_EQ(ReaderForSignature(c.head), c.reader) << testing::PrintToString(c.head);
}

// By name alone all three files would go to the JPEG reader, since ".tiff" and a missing extension
// both fall back to it. The PNG and the BMP can therefore load only if the content is looked at
// first. Width and height differ, so swapped dimensions would show.
TEST(LoadSourceImage, TheContentChoosesTheReaderBeforeTheName) {
    TempFolder folder;
    const std::vector<uint8_t> rgb = MakePixels(12, 10, Gradient);
    const std::string pngNamedJpg = folder.File("photo.jpg");
    ASSERT_TRUE(ImgWritePng24(pngNamedJpg.c_str(), rgb.data(), 12, 10, 0, 0));
    const std::string bmpNamedTiff = folder.File("scan.tiff");
    ASSERT_TRUE(ImgWriteBmp24(bmpNamedTiff.c_str(), rgb.data(), 12, 10));
    const std::string jpegWithoutName = folder.File("picture");
    ASSERT_TRUE(WriteTestJpeg(jpegWithoutName, 12, 10));

    for (const std::string& path : {pngNamedJpg, bmpNamedTiff, jpegWithoutName}) {
        ImageSession session;
        const Error error = LoadSourceImage(session, path);
        EXPECT_FALSE(error) << path << ": " << (error ? ErrorTexts(error).front() : "");
        EXPECT_EQ(session.source.m_nSrcWidth, 12u) << path;
        EXPECT_EQ(session.source.m_nSrcHeight, 10u) << path;
    }
    EXPECT_EQ(ReaderForFile(pngNamedJpg), ImageReader::Png);
    // There is no file to read a head from, so the name decides.
    EXPECT_EQ(ReaderForFile(folder.File("missing.png")), ImageReader::Png);

    // A file's head is read far enough for a long list of compatible brands.
    std::vector<uint8_t> brands = FileTypeBox("mp42", {});
    // The 16 bytes of the bare box, 40 filler brands of 4 bytes and the final "avif" make 180
    // bytes, with the only deciding brand at the very end.
    for (int i = 0; i < 40; ++i) brands.insert(brands.end(), {'i', 's', 'o', 'm'});
    brands.insert(brands.end(), {'a', 'v', 'i', 'f'});
    const uint32_t size = static_cast<uint32_t>(brands.size());
    // The size field still holds the 16 of the bare box and must be brought up to the new total,
    // or the added brands would lie past the box's end. Two bytes are enough: 180 gives 0 and
    // 0xB4, and the upper two are already zero.
    brands[2] = uint8_t(size >> 8);
    brands[3] = uint8_t(size);
    // If the box were longer than the head that is read, "avif" could fall outside it and the
    // check below would fail for the wrong reason.
    ASSERT_LE(brands.size(), kSignatureHeadBytes);
    const std::string avifNamedJpg = folder.File("avif.jpg");
    std::ofstream(avifNamedJpg, std::ios::binary)
        .write(reinterpret_cast<const char*>(brands.data()), std::streamsize(brands.size()));
    EXPECT_EQ(ReaderForFile(avifNamedJpg), ImageReader::Heif);
}

// Each of the newer formats, as its own encoder writes it and named .jpg, loads through its
// reader: at full size interactively, and no smaller than asked on the batch path's reduced read.
TEST(LoadSourceImage, ReadsTheNewerFormatsFullAndReduced) {
    TempFolder folder;
    for (const test_support::Encoding& encoding : test_support::TodayEncodings()) {
        const std::string encoded =
            test_support::EncodePositionPicture(encoding, folder.path(), "photo", 640, 480);
        ASSERT_FALSE(encoded.empty()) << encoding.tool;
        // The final ".jpg" would select the JPEG reader by name, so a successful load shows that
        // the content was used. Keeping the encoding's own extension in front tells the files in
        // the folder apart.
        const std::string path = folder.File(std::string(encoding.extension) + ".jpg");
        std::filesystem::rename(encoded, path);

        ImageSession full;
        Error error = LoadSourceImage(full, path);
        ASSERT_FALSE(error) << encoding.extension << ": " << ErrorTexts(error).front();
        EXPECT_EQ(full.source.m_nSrcWidth, 640u) << encoding.extension;
        EXPECT_EQ(full.source.m_nSrcHeight, 480u) << encoding.extension;

        ImageSession reduced;
        reduced.mode.m_bBatch = true;
        // The last argument is the size asked for. The reader may stop at a larger size than that,
        // so the checks below accept widths from 160 to 640 instead of one exact number.
        error = LoadSourceImage(reduced, path, 160);
        ASSERT_FALSE(error) << encoding.extension << ": " << ErrorTexts(error).front();
        EXPECT_GE(reduced.source.m_nSrcWidth, 160u) << encoding.extension;
        EXPECT_LE(reduced.source.m_nSrcWidth, 640u) << encoding.extension;
        // The 4:3 shape is compared in whole numbers to avoid rounding: 160 x 120 gives 480 on
        // both sides. A reduced size whose height had to be rounded would not pass.
        EXPECT_EQ(reduced.source.m_nSrcWidth * 3, reduced.source.m_nSrcHeight * 4)
            << encoding.extension;
    }
}

// A fresh session shows what a load alone leaves behind: the file name, the source pixels, an
// original view and starting sizes, but no output view.
TEST(LoadSourceImage, OnlyInstallsTheSource) {
    TempFolder folder;
    const std::string path = folder.File("photo.jpg");
    ASSERT_TRUE(WriteTestJpeg(path, 640, 480));
    ImageSession session;
    ASSERT_FALSE(LoadSourceImage(session, path));
    EXPECT_EQ(session.files.m_strImageFile, path);
    EXPECT_EQ(session.source.m_nSrcWidth, 640u);
    EXPECT_EQ(session.source.m_nSrcHeight, 480u);
    EXPECT_EQ(session.geometry.m_nOutWidth, 640u);  // no geometry has run
    EXPECT_EQ(session.geometry.m_nOutHeight, 480u);
    EXPECT_EQ(session.geometry.m_rcCrop, SourceRect{});
    // The starting sizes keep the source's shape. For a width of 256 the height is 256 * 480 / 640
    // = 192, and for the view's 299 it is 224.25, cut to 224.
    EXPECT_EQ(session.geometry.m_nTargetWidth, 256u);
    EXPECT_EQ(session.geometry.m_nTargetHeight, 192u);
    EXPECT_EQ(session.geometry.m_nViewWidth, 299u);
    EXPECT_EQ(session.geometry.m_nViewHeight, 224u);
    EXPECT_EQ(session.view.m_pOriginalView.width, 299u);
    // This is a lower bound of three bytes per pixel; the block may be larger.
    EXPECT_GE(session.source.m_pSource.size, 640u * 480 * 3);
    EXPECT_FALSE(session.view.m_pOutputView);
    EXPECT_FALSE(session.mode.m_bBatch);
}

// A good picture is loaded first so that there is something to lose. Both failures, unreadable
// content and a file that cannot be opened, must leave it in place, and their texts run from the
// particular cause to the general message.
TEST(LoadSourceImage, AFailedReadSaysWhyAndKeepsThePreviousSource) {
    TempFolder folder;
    const std::string good = folder.File("good.jpg");
    ASSERT_TRUE(WriteTestJpeg(good, 64, 48));
    // A file without a known signature whose name ends in .tiff goes to the JPEG reader.
    const std::string tiff = folder.File("picture.tiff");
    std::ofstream(tiff, std::ios::binary) << "not a picture";

    ImageSession session;
    ASSERT_FALSE(LoadSourceImage(session, good));
    const Error error = LoadSourceImage(session, tiff);
    EXPECT_EQ(error.code(), Error::Code::Library);
    EXPECT_EQ(ErrorTexts(error),
              (std::vector<std::string>{"Bad jpg file", "Could not read image file"}));
    EXPECT_EQ(session.source.m_nSrcWidth, 64u);
    EXPECT_EQ(session.source.m_nSrcHeight, 48u);
    EXPECT_TRUE(session.HasSource());

    const Error missing = LoadSourceImage(session, folder.File("missing.jpg"));
    EXPECT_EQ(ErrorTexts(missing),
              (std::vector<std::string>{"Error on file open", "Could not read image file"}));
    EXPECT_TRUE(session.HasSource());
}

// The same GIF is loaded into three sessions that differ only in their modes. Each starts with the
// colour 1, 2, 3, which does not occur in the red and blue picture, so a takeover is easy to tell
// from a value left alone.
TEST(LoadSourceImage, GifColourIsTakenOverInStandaloneInteractiveLoadsOnly) {
    TempFolder folder;
    const std::string gif = folder.File("picture.gif");
    const std::vector<uint8_t> rgb = MakePixels(16, 16, [](unsigned x, unsigned, uint8_t* p) {
        p[0] = x < 8 ? 255 : 0;
        p[1] = 0;
        p[2] = x < 8 ? 0 : 255;
    });
    std::vector<uint8_t> indices(16 * 16);
    ImgPaletteEntry palette[IMG_PALETTE_ENTRIES] = {};
    ASSERT_TRUE(ImgQuantize(rgb.data(), indices.data(), 16, 16, 256, palette));
    // The expected colour is read back from the palette through the first pixel's index. It
    // therefore holds whichever entry and exact shade the quantizer chose for the red half.
    const ImgColorRef transparent =
        IMG_RGB(palette[indices[0]].red, palette[indices[0]].green, palette[indices[0]].blue);
    ASSERT_TRUE(
        ImgWriteIndexedTransparent(gif.c_str(), indices.data(), 16, 16, transparent, -1, palette));

    ImageSession hosted;
    hosted.mode.m_bStandalone = false;
    hosted.adjustments.m_crColor = IMG_RGB(1, 2, 3);
    ASSERT_FALSE(LoadSourceImage(hosted, gif));
    EXPECT_EQ(hosted.adjustments.m_crColor, IMG_RGB(1, 2, 3));

    // Standalone mode keeps its default here, the same one that lets the last session take the
    // colour over, so the batch flag alone has to prevent it.
    ImageSession batch;  // a batch load runs before the batch clears standalone mode
    batch.mode.m_bBatch = true;
    batch.adjustments.m_crColor = IMG_RGB(1, 2, 3);
    ASSERT_FALSE(LoadSourceImage(batch, gif));
    EXPECT_EQ(batch.adjustments.m_crColor, IMG_RGB(1, 2, 3));

    ImageSession standalone;
    standalone.adjustments.m_crColor = IMG_RGB(1, 2, 3);
    ASSERT_FALSE(LoadSourceImage(standalone, gif));
    EXPECT_EQ(standalone.adjustments.m_crColor, transparent);
}

// Unlike a failed read, which keeps the previous picture, a failed installation gives it up: the
// session ends with no source and a width of 0.
TEST(InstallSource, AFailedAllocationLeavesNoSource) {
    ImageSession session;
    InstallPixels(session, 32, 24);
    ASSERT_TRUE(session.HasSource());
    // Three bytes are enough only because the size is refused before any pixels are copied. A size
    // that the library accepts would need width * height * 3 bytes here.
    uint8_t pixel[3] = {};
    // 2^15 x 2^15 pixels exceeds the library's picture limit: reported as out of memory.
    const Error error = InstallSource(session, pixel, 1u << 15, 1u << 15);
    EXPECT_EQ(error.code(), Error::Code::OutOfMemory);
    EXPECT_EQ(ErrorTexts(error), std::vector<std::string>{"Out of memory."});
    EXPECT_FALSE(session.HasSource());
    EXPECT_EQ(session.source.m_nSrcWidth, 0u);
}

TEST(TakeOverHandle, KeepsTheReadersBlockOnlyWhenItHoldsThePicture) {
    // The picture is 4 x 2 pixels of three bytes, 24 in all, and every byte is different so that a
    // shifted or reordered copy would show.
    const std::vector<uint8_t> rgb = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // A copy of the 4 x 2 picture in a block of the library's own.
    imgdll::OwnedHandle handle(ImgCropResize(rgb.data(), 4, 2, 0, 0, 3, 1, 4, 2));
    ASSERT_TRUE(handle);

    // A block smaller than the picture claimed stays with its owner.
    EXPECT_FALSE(TakeOverHandle(handle, 4, 3));
    // A claim of 4 x 3 needs 36 bytes, more than the 24 of this picture. The refusal must not
    // empty the handle, since the next takeover uses the same block.
    EXPECT_TRUE(handle);
    imgdll::OwnedHandle none;
    EXPECT_FALSE(TakeOverHandle(none, 4, 2));

    // Taken over, the block is the buffer's (and is freed with it; the leak checker would say).
    const PixelBuffer source = TakeOverHandle(handle, 4, 2);
    ASSERT_TRUE(source);
    // The handle has to let go of the block, otherwise both it and the buffer would free it.
    EXPECT_FALSE(handle);
    EXPECT_EQ(source.width, 4u);
    EXPECT_EQ(source.height, 2u);
    // The comparison covers the buffer's whole size, so that must be exactly 24 bytes as well.
    EXPECT_EQ(std::vector<uint8_t>(source.data(), source.data() + source.size), rgb);
}

}  // namespace
}  // namespace core
