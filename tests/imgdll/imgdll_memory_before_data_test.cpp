// A reader allocates for a picture only once the file shows the data for it. Each short input
// claims a picture near the size cap (about 800 MB as RGB) and holds almost no data; it is read in
// a child process whose address space is limited below that size, so a reader that allocated the
// picture first fails with "out of memory" instead of its format's error.
#include "codec_test_support.h"
#include "reader_findings.h"
#include "support/sanitizer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using codec_test::ScratchDir;
using codec_test::WriteBytes;
using reader_findings::Bytes;

using test_support::kAddressSanitizer;

using codec_test::Reader;

ImgHandle ImgReadGifPlain(const char* file, unsigned* width, unsigned* height) {
    ImgColorRef colour = 0;
    return ImgReadGif(file, width, height, &colour);
}

constexpr uint16_t kSide = 16383;  // 16383 x 16383 pixels is just within the cap

std::vector<uint8_t> GifHeader(uint16_t screen, uint16_t frame) {
    return Bytes()
        .Text("GIF89a")
        .U16(screen)
        .U16(screen)
        .U8(0)
        .U8(0)
        .U8(0)
        .Text(",")
        .U16(0)
        .U16(0)
        .U16(frame)
        .U16(frame)
        .U8(0);
}

std::vector<uint8_t> PngClaiming(uint8_t bitDepth, uint8_t colourType) {
    return Bytes()
        .Raw("89504e470d0a1a0a")
        .PngChunk("IHDR",
                  Bytes().U32Be(kSide).U32Be(kSide).U8(bitDepth).U8(colourType).Raw("000000"))
        // The start of a zlib stream, then the file ends.
        .PngChunk("IDAT", reader_findings::Hex("789c edc1 0101 0000 0080 90fe af"));
}

// A JPEG of `side` x `side` flat grey pixels with the least coded data libjpeg writes (optimised
// Huffman tables), and the same file with its frame header claiming kSide x kSide.
std::vector<uint8_t> FlatGreyJpeg(const codec_test::fs::path& file, unsigned side,
                                  int progressive) {
    const std::vector<uint8_t> grey(size_t{side} * side * 3, 128);
    EXPECT_TRUE(ImgWriteJpeg(file.c_str(), grey.data(), side, side, 75, 1, progressive));
    return codec_test::FileBytes(file);
}

std::vector<uint8_t> JpegClaimingHugePicture(const codec_test::fs::path& file) {
    std::vector<uint8_t> bytes = FlatGreyJpeg(file, 16, 0);
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            for (size_t at : {i + 5, i + 7}) {
                bytes[at] = kSide >> 8;
                bytes[at + 1] = kSide & 0xFF;
            }
            break;
        }
    }
    return bytes;
}

struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Reader reader;
    int code;
};

TEST(MemoryBeforeData, ShortFilesClaimingHugePicturesAreRefusedBeforeAllocating) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address-space limit conflicts with ASan";
    ScratchDir dir;
    const std::vector<Case> cases = {
        {"gif-35-bytes-frame-as-large-as-screen",
         Bytes().Append(GifHeader(kSide, kSide)).Raw("08 02 0000 00 3b"), ImgReadGifPlain,
         IMG_ERR_BAD_GIF},
        {"gif-one-pixel-frame-without-data-on-huge-screen",
         Bytes().Append(GifHeader(kSide, 1)).Raw("08 00 3b"), ImgReadGifPlain, IMG_ERR_BAD_GIF},
        {"png-rgb-with-a-few-bytes-of-data", PngClaiming(8, 2), ImgReadPng, IMG_ERR_FILE_READ},
        {"png-palette-with-a-few-bytes-of-data", PngClaiming(8, 3), ImgReadPng, IMG_ERR_FILE_READ},
        {"jpeg-frame-header-of-a-16-pixel-picture", JpegClaimingHugePicture(dir.File("small.jpg")),
         ImgReadJpeg, IMG_ERR_BAD_JPEG},
        // The size check must not refuse the most compressible real files.
        {"jpeg-flat-grey-baseline", FlatGreyJpeg(dir.File("flat.jpg"), 4096, 0), ImgReadJpeg,
         IMG_ERR_NONE},
        {"jpeg-flat-grey-progressive", FlatGreyJpeg(dir.File("flat-p.jpg"), 4096, 1), ImgReadJpeg,
         IMG_ERR_NONE},
    };
    for (const Case& c : cases) {
        const auto file = dir.File(c.name);
        WriteBytes(file, c.bytes);
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            const rlimit limit{size_t{512} << 20, size_t{512} << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
            unsigned width = 0;
            unsigned height = 0;
            ImgHandle handle = c.reader(file.c_str(), &width, &height);
            ImgHandleFree(handle);
            const int code = ImgGetLastError();
            if (handle != nullptr) _exit(IMG_ERR_NONE);
            _exit(code != IMG_ERR_NONE ? code : 101);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(c.code, WEXITSTATUS(status)) << c.name << " (" << c.bytes.size() << " bytes)";
    }
}

}  // namespace
