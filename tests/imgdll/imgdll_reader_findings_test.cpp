// Every reader must survive every hostile input: the findings of reader_findings.h, and every
// prefix of small valid files of each format the library writes. Each input is written to a
// file and read with every reader; each read gives either a null handle with a code the reader
// may give for a bad file, or a whole picture within IMG_MAX_PIXELS. The sanitizer build runs
// this too, so a read past a buffer or a leak fails here and not only under the fuzzers.
#include "codec_test_support.h"
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "reader_findings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using codec_test::ScratchDir;
using codec_test::WriteBytes;
namespace fs = std::filesystem;

// One way into the library's decoders: a file reader, or the bitmap resources, which decode
// bytes held in memory.
struct Reader {
    const char* name;
    // The code of a malformed file of the reader's own format, beside IMG_ERR_FILE_READ and
    // IMG_ERR_NO_MEMORY (a picture too large to hold).
    int formatCode;
    ImgHandle (*read)(const fs::path& file, const std::vector<uint8_t>& bytes, unsigned* width,
                      unsigned* height);
};

ImgHandle FromResource(const std::vector<uint8_t>& bytes, unsigned* width, unsigned* height) {
    const ImgResource resource{7, bytes.data(), bytes.size()};
    const ImgModule module{&resource, 1};
    ImgBitmapHandle bitmap = ImgLoadBitmapResource(&module, 7, nullptr);
    if (bitmap == nullptr) return nullptr;
    ImgHandle pixels = ImgBitmapToRgb(bitmap, width, height, nullptr);
    const int code = ImgGetLastError();
    ImgDeleteBitmap(bitmap);
    EXPECT_EQ(ImgGetLastError(), code) << "deleting a bitmap changed the last error";
    return pixels;
}

const Reader kReaders[] = {
    {"ImgReadJpeg", IMG_ERR_BAD_JPEG,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadJpeg(f.c_str(), w, h);
     }},
    {"ImgReadJpegReduced", IMG_ERR_BAD_JPEG,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadJpegReduced(f.c_str(), w, h, 4);
     }},
    {"ImgReadBmp", IMG_ERR_BAD_BMP,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadBmp(f.c_str(), w, h);
     }},
    {"ImgReadPng", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadPng(f.c_str(), w, h);
     }},
    {"ImgReadTiff", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadTiff(f.c_str(), w, h);
     }},
    {"ImgReadPcx", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadPcx(f.c_str(), w, h);
     }},
    {"ImgReadGif", IMG_ERR_BAD_GIF,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         ImgColorRef colour = 0;
         return ImgReadGif(f.c_str(), w, h, &colour);
     }},
    // The reduced readers take the same files through their own row paths.
    {"ImgReadBmpReduced", IMG_ERR_BAD_BMP,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadBmpReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadPngReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadPngReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadTiffReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadTiffReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadPcxReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadPcxReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadGifReduced", IMG_ERR_BAD_GIF,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         ImgColorRef colour = 0;
         return ImgReadGifReduced(f.c_str(), w, h, &colour, 2);
     }},
    {"ImgReadHeif", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadHeif(f.c_str(), w, h);
     }},
    {"ImgReadHeifReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadHeifReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadWmf", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadWmf(f.c_str(), w, h, 48, 32, IMG_RGB(255, 255, 255));
     }},
    {"ImgReadWebp", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadWebp(f.c_str(), w, h);
     }},
    {"ImgReadWebpReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadWebpReduced(f.c_str(), w, h, 2);
     }},
    {"ImgReadJxl", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadJxl(f.c_str(), w, h);
     }},
    {"ImgReadJxlReduced", IMG_ERR_FILE_READ,
     [](const fs::path& f, const std::vector<uint8_t>&, unsigned* w, unsigned* h) {
         return ImgReadJxlReduced(f.c_str(), w, h, 2);
     }},
    {"ImgLoadBitmapResource", IMG_ERR_BAD_BMP,
     [](const fs::path&, const std::vector<uint8_t>& bytes, unsigned* w, unsigned* h) {
         return FromResource(bytes, w, h);
     }},
};

// Reads `bytes` (already in `file`) with every reader and checks each outcome.
void ReplayThroughEveryReader(const std::string& name, const fs::path& file,
                              const std::vector<uint8_t>& bytes) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(name + " through " + reader.name);
        unsigned width = 0, height = 0;
        const imgdll::OwnedHandle pixels(reader.read(file, bytes, &width, &height));
        const int code = ImgGetLastError();
        if (!pixels) {
            EXPECT_TRUE(code == reader.formatCode || code == IMG_ERR_FILE_READ ||
                        code == IMG_ERR_NO_MEMORY)
                << "code " << code << " (" << ImgErrorText(code) << ")";
            continue;
        }
        EXPECT_EQ(code, IMG_ERR_NONE);
        EXPECT_GT(width, 0u);
        EXPECT_GT(height, 0u);
        EXPECT_LE(uint64_t{width} * height, uint64_t{IMG_MAX_PIXELS});
        const imgdll::HandleLock lock = pixels.Lock();
        ASSERT_TRUE(lock);
        ASSERT_EQ(lock.size(), size_t{width} * height * 3);
        // Both ends of the block are the picture's: the sanitizer build checks the reads.
        volatile uint8_t ends = lock.data()[0] ^ lock.data()[lock.size() - 1];
        (void)ends;
    }
}

TEST(ReaderFindings, EveryReaderSurvivesEveryFinding) {
    const ScratchDir scratch;
    const fs::path file = scratch.File("finding");
    // The JPEG rows edit a valid file, which must stay one.
    WriteBytes(file, reader_findings::Hex(reader_findings::kSmallJpeg));
    unsigned width = 0, height = 0;
    EXPECT_TRUE(imgdll::OwnedHandle(ImgReadJpeg(file.c_str(), &width, &height)));
    for (const reader_findings::Finding& finding : reader_findings::Findings()) {
        // An empty row is an edit that no longer matches its base file.
        EXPECT_TRUE(!finding.bytes.empty() || finding.name == "empty file") << finding.name;
        WriteBytes(file, finding.bytes);
        ReplayThroughEveryReader(finding.name, file, finding.bytes);
    }
}

// A 16 x 12 picture with some structure, so that the encoders produce real data.
std::vector<uint8_t> SmallPicture() {
    std::vector<uint8_t> rgb(16 * 12 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 29 + (i / 48) * 7);
    return rgb;
}

// Lengths to cut a file of `size` bytes to: every length through the headers, then a spread.
std::vector<size_t> CutLengths(size_t size) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n < size; n += n < 80 ? 1 : 13) lengths.push_back(n);
    return lengths;
}

TEST(ReaderFindings, EveryReaderSurvivesEveryPrefixOfAValidFile) {
    const ScratchDir scratch;
    const std::vector<uint8_t> rgb = SmallPicture();
    std::vector<uint8_t> indices(16 * 12);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 16);
    std::vector<ImgPaletteEntry> palette(IMG_PALETTE_ENTRIES);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 3), 0};
    }
    struct Source {
        const char* name;
        bool (*write)(const char* file, const std::vector<uint8_t>& rgb,
                      const std::vector<uint8_t>& indices,
                      const std::vector<ImgPaletteEntry>& palette);
    };
    const Source sources[] = {
        {"baseline jpeg",
         [](const char* f, const auto& rgb, const auto&, const auto&) {
             return ImgWriteJpeg(f, rgb.data(), 16, 12, 80, 1, 0) != 0;
         }},
        {"progressive jpeg",
         [](const char* f, const auto& rgb, const auto&, const auto&) {
             return ImgWriteJpeg(f, rgb.data(), 16, 12, 80, 1, 1) != 0;
         }},
        {"24-bit png", [](const char* f, const auto& rgb, const auto&,
                          const auto&) { return ImgWritePng24(f, rgb.data(), 16, 12, 0, 0) != 0; }},
        {"8-bit png",
         [](const char* f, const auto&, const auto& idx, const auto& pal) {
             return ImgWritePng8(f, idx.data(), 16, 12, 16, pal.data(), 0, 0) != 0;
         }},
        {"24-bit bmp", [](const char* f, const auto& rgb, const auto&,
                          const auto&) { return ImgWriteBmp24(f, rgb.data(), 16, 12) != 0; }},
        {"4-bit bmp",
         [](const char* f, const auto&, const auto& idx, const auto& pal) {
             return ImgWriteBmpIndexed(f, idx.data(), 16, 12, 4, 16, pal.data()) != 0;
         }},
        {"gif",
         [](const char* f, const auto&, const auto& idx, const auto& pal) {
             return ImgWriteIndexedTransparent(f, idx.data(), 16, 12, IMG_RGB(1, 254, 3), -1,
                                               pal.data()) != 0;
         }},
        {"lossy webp",
         [](const char* f, const auto& rgb, const auto&, const auto&) {
             return ImgWriteWebp(f, rgb.data(), 16, 12, 80, nullptr) != 0;
         }},
    };
    const fs::path whole = scratch.File("whole");
    const fs::path cut = scratch.File("cut");
    for (const Source& source : sources) {
        ASSERT_TRUE(source.write(whole.c_str(), rgb, indices, palette)) << source.name;
        const std::vector<uint8_t> bytes = codec_test::FileBytes(whole);
        ASSERT_GT(bytes.size(), 80u) << source.name;
        for (const size_t length : CutLengths(bytes.size())) {
            const std::vector<uint8_t> prefix(bytes.begin(),
                                              bytes.begin() + static_cast<long>(length));
            WriteBytes(cut, prefix);
            ReplayThroughEveryReader(std::string(source.name) + " cut to " + std::to_string(length),
                                     cut, prefix);
        }
    }
}

}  // namespace
