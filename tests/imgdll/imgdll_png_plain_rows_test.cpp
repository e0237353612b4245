// Plain 8-bit PNG rows inflated and unfiltered by the reader itself, on one thread or two, held
// byte for byte against libpng's row loop: pictures written by libpng with every filter and
// many IDAT chunks, full and reduced, damaged files, and progress with cancelling.
#include "codec_test_support.h"
#include "png/png_decode_glue.h"
#include "png/png_reader.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace codec_test;
using imgdll::png::PngRowPath;

// The reference path kLibpng is left out on purpose: it gives the expected result, and each path
// listed here is compared with it. A new own path has to be added here and in PathName to be
// tested and labelled.
constexpr PngRowPath kOwnPaths[] = {PngRowPath::kChosen, PngRowPath::kOwnOneThread,
                                    PngRowPath::kOwnTwoThreadsNarrowBands};

// Labels for SCOPED_TRACE, so a failure inside the loop over kOwnPaths tells which path differed.
// The switch has no default, which lets a compiler warn about an enumerator without a case; the
// "?" is reached only by a value outside the cases.
const char* PathName(PngRowPath path) {
    switch (path) {
        case PngRowPath::kChosen: return "chosen";
        case PngRowPath::kLibpng: return "libpng";
        case PngRowPath::kOwnOneThread: return "own, one thread";
        case PngRowPath::kOwnTwoThreadsNarrowBands: return "own, two threads";
    }
    return "?";
}

// Decodes one file through exactly the path asked for. The caller's side owns the stream: it is
// opened here, handed over open, and closed here whatever the outcome. A file that cannot be
// opened gives code -1, set by this helper before any decoding starts.
Decoded ReadVia(const fs::path& file, unsigned minLongSide, PngRowPath path) {
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) {
        Decoded missing;
        missing.code = -1;
        return missing;
    }
    unsigned width = 0, height = 0;
    ImgHandle handle = imgdll::png::ReadPngStreamVia(stream, &width, &height, minLongSide, path);
    std::fclose(stream);
    return Take(handle, width, height);
}

// Every own path gives what libpng's rows give: the same code, size and pixels, and a damaged
// file reports the same rows before it fails.
void ExpectOwnPathsMatchLibpng(const fs::path& file, unsigned minLongSide) {
    const ProgressProbe probe;
    const Decoded expected = ReadVia(file, minLongSide, PngRowPath::kLibpng);
    // ProgressProbe keeps its counters in static members, so the value must be copied before the
    // next read overwrites it.
    const unsigned rowsReported = ProgressProbe::lastDone;
    for (const PngRowPath path : kOwnPaths) {
        SCOPED_TRACE(PathName(path));
        const Decoded decoded = ReadVia(file, minLongSide, path);
        // Pixels alone would not show how far a failed read came, so the last reported row count
        // is compared as well.
        EXPECT_EQ(ProgressProbe::lastDone, rowsReported);
        EXPECT_EQ(decoded.code, expected.code);
        EXPECT_EQ(decoded.width, expected.width);
        EXPECT_EQ(decoded.height, expected.height);
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing the contents of both
        // pixel vectors.
        EXPECT_TRUE(decoded.rgb == expected.rgb);
    }
}

// Reads no more than the header and tells whether it marks the rows as plain. The tests assert
// this for each file they make, before comparing paths, so a file of another kind cannot slip into
// the comparison. A file that does not open, a decoder that is not created and a header that fails
// all give false.
bool HasPlainRows(const fs::path& file) {
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) return false;
    imgdll::png::PngHeader header;
    imgdll::png::PngDecoderPtr decoder = imgdll::png::CreatePngDecoder(stream);
    // The order of the operands matters: header.plainRows is looked at only after ReadPngHeader
    // has succeeded.
    const bool plain =
        decoder && imgdll::png::ReadPngHeader(*decoder, header) == IMG_ERR_NONE && header.plainRows;
    // The decoder was created on this stream, so it goes first and never holds a closed FILE.
    decoder.reset();
    std::fclose(stream);
    return plain;
}

// ---- Pictures written by libpng -----------------------------------------------------------------

struct Written {
    // The tests fill this struct by position, so the order of the fields is part of its use:
    // colour type, width, height, filter, buffer size.
    int colourType = PNG_COLOR_TYPE_RGB;
    unsigned width = 0;
    unsigned height = 0;
    int filter = -1;  // one PNG_FILTER_VALUE_ for every row, or -1: all five in turn
    size_t compressionBuffer = 8192;  // small values split the data into many IDAT chunks
};

// At 8 bits a sample this is also the number of bytes per pixel. Grey and palette pictures both
// fall to the default of 1.
unsigned Channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        default: return 1;
    }
}

// Gradients, a little noise and some flat runs, so every filter's branches are taken; alpha
// runs through fully transparent and opaque, palette indices past the 200 PLTE entries.
std::vector<uint8_t> Samples(const Written& spec) {
    const unsigned channels = Channels(spec.colourType);
    std::vector<uint8_t> samples(size_t{spec.width} * spec.height * channels);
    // A fixed start value makes the picture the same on every run, so a failure can be repeated.
    uint32_t noise = 12345;
    for (unsigned y = 0; y < spec.height; ++y) {
        for (unsigned x = 0; x < spec.width; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                noise = noise * 1103515245u + 12345u;
                // Blocks of 5 x 3 pixels, one in four along each direction without noise. Pixel
                // (2, 0) gives (0 + 0) % 4 == 0 and is flat; pixel (5, 0) gives 1 and gets noise.
                const unsigned flat = (x / 5 + y / 3) % 4 == 0 ? 0 : 1;
                // The shift keeps the top five bits, 0 to 31, since the low bits of such a
                // generator repeat quickly. Each channel has its own slope: at pixel (2, 0), which
                // is flat, channel 1 gets 2 * (7 + 13) = 40. The cast wraps at 256, so with no
                // noise channel 0 jumps from 252 at x = 36 to 3 at x = 37.
                const unsigned value = x * (7 + c * 13) + y * (3 + c * 5) + flat * (noise >> 27);
                samples[(size_t{y} * spec.width + x) * channels + c] = static_cast<uint8_t>(value);
            }
        }
    }
    return samples;
}

// libpng's error handler must not return. The jump lands at the setjmp in WriteWithLibpng with the
// value 1, which makes that function return false.
[[noreturn]] void WriteFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WriteWarning(png_structp, png_const_charp) {}

// No C++ object lives in this frame across setjmp.
bool WriteWithLibpng(std::FILE* file, png_structp png, png_infop info, const Written* spec,
                     const uint8_t* samples) {
    // Has to come before the libpng calls below, because an error in one of them jumps back to
    // this line. Nothing is released here; WritePng owns the file and both libpng structs and
    // frees them after either result.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_benign_errors(png, 1);  // palette indices past PLTE are wanted here
    png_init_io(png, file);
    png_set_compression_buffer_size(png, spec->compressionBuffer);
    png_set_IHDR(png, info, spec->width, spec->height, 8, spec->colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only 200 of 256 possible entries, so the sample bytes 200 to 255 lie past the palette. The
    // blue value wraps: entry 100 is (100, 155, 44), as 300 - 256 = 44.
    png_color palette[200];
    for (int i = 0; i < 200; ++i) {
        palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                      static_cast<png_byte>(i * 3)};
    }
    if (spec->colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 200);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    // Translates the filter numbers 0 to 4 used in Written into libpng's mask constants, so the
    // order must stay that of PNG_FILTER_VALUE_NONE to PNG_FILTER_VALUE_PAETH.
    static const int kFilters[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                                    PNG_FILTER_PAETH};
    // Rows lie packed in the sample vector, with no padding: a 17 pixel RGB row is 51 bytes.
    const size_t stride = size_t{spec->width} * Channels(spec->colourType);
    for (unsigned y = 0; y < spec->height; ++y) {
        png_set_filter(png, 0, kFilters[spec->filter >= 0 ? spec->filter : y % 5]);
        png_write_row(png, samples + y * stride);
    }
    png_write_end(png, nullptr);
    return true;
}

// ASSERT_ leaves only this function, not the test that called it, so the tests go on to check the
// file with HasPlainRows or to read it.
void WritePng(const fs::path& path, const Written& spec) {
    // The vector lives in this frame and not in the one that calls setjmp, because a longjmp past
    // a C++ object with a destructor is undefined.
    const std::vector<uint8_t> samples = Samples(spec);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WriteFailed, WriteWarning);
    png_infop info = png_create_info_struct(png);
    const bool written = WriteWithLibpng(file, png, info, &spec, samples.data());
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    // Checked last, so the libpng structs and the file are released even when writing failed.
    ASSERT_TRUE(written);
}

TEST(PngPlainRows, PicturesWrittenByLibpngMatchLibpngsRowsFullAndReduced) {
    ScratchDir dir;
    const int colourTypes[] = {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY,
                               PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_PALETTE};
    // Widths 1, odd and around 16 and 32; heights 1 and many; the sides allow factors 2, 3, 8.
    // libpng declares a window below 32 KB for little data, so the largest takes both ways.
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1},   {1, 37},  {7, 1},   {15, 9},
                                                   {16, 24}, {17, 40}, {31, 3},  {32, 48},
                                                   {33, 66}, {48, 16}, {128, 96}};
    // Five colour types, eleven sizes, six filter settings and two buffer sizes make 660 files,
    // each read once by libpng and once by each own path for every factor that fits.
    for (const int colourType : colourTypes) {
        for (const auto& [width, height] : sizes) {
            for (int filter = -1; filter < 5; ++filter) {
                for (const size_t buffer : {size_t{8192}, size_t{37}}) {
                    const Written spec{colourType, width, height, filter, buffer};
                    const std::string name = "t" + std::to_string(colourType) + "-" +
                                             std::to_string(width) + "x" + std::to_string(height) +
                                             "-f" + std::to_string(filter) + "-b" +
                                             std::to_string(buffer) + ".png";
                    SCOPED_TRACE(name);
                    const fs::path file = dir.File(name);
                    WritePng(file, spec);
                    ASSERT_TRUE(HasPlainRows(file));
                    const unsigned longSide = std::max(width, height);
                    for (const unsigned factor : {1u, 2u, 3u, 8u}) {
                        // Only factors that divide both sides are tried. For 48 x 16 these are 1,
                        // 2 and 8; 3 is left out because 16 % 3 is 1.
                        if (width % factor != 0 || height % factor != 0) continue;
                        SCOPED_TRACE("factor " + std::to_string(factor));
                        // UINT_MAX is longer than any side here and so asks for the full picture.
                        // Otherwise the limit is the long side after the reduction: 32 x 48 with
                        // factor 8 passes 6.
                        ExpectOwnPathsMatchLibpng(file, factor == 1 ? UINT_MAX : longSide / factor);
                    }
                }
            }
        }
    }
}

// ---- Damaged files, made chunk by chunk ---------------------------------------------------------

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    // PNG stores numbers with the most significant byte first: 40 becomes 0, 0, 0, 40. The shift
    // has to be signed, as the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends a whole chunk: length, type, data, CRC. The length counts the data alone, whereas the
// CRC covers type and data. `type` must have at least four characters. breakCrc flips the lowest
// bit of the CRC, so the stored value is certain to be wrong while everything else stays valid.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
              bool breakCrc = false) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The address is taken after both inserts, since they may move the vector's storage. It is
    // valid for empty data too, because the four type bytes are already there.
    const uLong crc = crc32(0, &png[start], static_cast<uInt>(png.size() - start));
    PutU32(png, static_cast<uint32_t>(crc) ^ (breakCrc ? 1u : 0u));
}

constexpr unsigned kWidth = 40;
constexpr unsigned kHeight = 30;

// Filtered RGB rows as a file holds them: filter bytes 0-4 in turn, any samples.
std::vector<uint8_t> FilteredRows() {
    std::vector<uint8_t> raw;
    uint32_t noise = 99;
    for (unsigned y = 0; y < kHeight; ++y) {
        // Each row is 1 + 40 * 3 = 121 bytes, 3630 for the picture. Several damage cases below
        // count in these row sizes.
        raw.push_back(static_cast<uint8_t>(y % 5));
        for (unsigned i = 0; i < kWidth * 3; ++i) {
            noise = noise * 1103515245u + 12345u;
            // Any byte will do as a filtered sample, because PNG undoes filters modulo 256.
            raw.push_back(static_cast<uint8_t>(noise >> 24));
        }
    }
    return raw;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
    // compressBound gives the worst case, so compress2 has room enough. It then sets `size` to the
    // bytes really written, and the resize below drops the rest. The result ends with zlib's four
    // checksum bytes, which some damage cases alter or cut off.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> stream(size);
    compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    stream.resize(size);
    return stream;
}

struct Damage {
    const char* name;
    int expected;  // the code libpng's rows give; -2 where only the agreement matters
    // A plain function pointer, so the lambdas cannot capture anything; each file is built only
    // when the test reaches its case.
    std::vector<uint8_t> (*make)();
};

struct Header {
    unsigned width = kWidth;
    unsigned height = kHeight;
    uint8_t colourType = PNG_COLOR_TYPE_RGB;
};

// A file (40 x 30 RGB unless said otherwise) whose zlib stream is cut into IDAT chunks of
// `chunk` bytes; `between` goes after the first chunk, `after` after the last.
std::vector<uint8_t> Assemble(const std::vector<uint8_t>& stream, size_t chunk = 200,
                              const std::vector<uint8_t>& between = {},
                              const std::vector<uint8_t>& after = {}, Header header = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, header.width);
    PutU32(ihdr, header.height);
    // The five bytes that end IHDR: bit depth 8, colour type, then compression, filter and
    // interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, header.colourType, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    // `chunk` must not be 0, or `at` would never advance. The last chunk takes what is left, so
    // 450 bytes in chunks of 200 give 200, 200 and 50.
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const size_t end = std::min(stream.size(), at + chunk);
        PutChunk(png, "IDAT", std::vector<uint8_t>(stream.begin() + at, stream.begin() + end));
        // If the whole stream fits into one chunk, the first is also the last and `between` comes
        // right before `after`.
        if (at == 0) png.insert(png.end(), between.begin(), between.end());
    }
    png.insert(png.end(), after.begin(), after.end());
    PutChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data, bool breakCrc) {
    std::vector<uint8_t> bytes;
    PutChunk(bytes, type, data, breakCrc);
    return bytes;
}

const Damage kDamages[] = {
    {"intact", IMG_ERR_NONE, [] { return Assemble(Deflate(FilteredRows())); }},
    {"one chunk", IMG_ERR_NONE, [] { return Assemble(Deflate(FilteredRows()), 100000); }},
    {"empty IDAT chunks between", IMG_ERR_NONE,
     [] { return Assemble(Deflate(FilteredRows()), 200, Chunk("IDAT", {}, false)); }},
    {"flipped byte in IDAT data", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> png = Assemble(Deflate(FilteredRows()));
         // Changing a bit in place keeps the length of the file, and the chunk's stored CRC is not
         // updated to match.
         png[png.size() / 2] ^= 0x10;
         return png;
     }},
    {"last IDAT chunk's CRC broken", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> png = Assemble(Deflate(FilteredRows()));
         // An empty chunk has 4 bytes each of length, type and CRC, so this is the final CRC byte
         // of the last IDAT chunk. Its data stay intact.
         png[png.size() - 12 - 1] ^= 0x01;  // the byte before IEND's 12
         return png;
     }},
    {"file cut in the image data", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> png = Assemble(Deflate(FilteredRows()));
         png.resize(png.size() * 2 / 3);
         return png;
     }},
    {"file cut inside the last CRC", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> png = Assemble(Deflate(FilteredRows()));
         // Takes off IEND's 12 bytes and two of the four CRC bytes before them.
         png.resize(png.size() - 14);
         return png;
     }},
    {"deflate stream ends before the last row", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> raw = FilteredRows();
         // The last row keeps 71 of its 121 bytes. Deflating happens afterwards, so stream,
         // checksum and CRCs are valid and the only fault is the shortage.
         raw.resize(raw.size() - 50);
         return Assemble(Deflate(raw));
     }},
    {"deflate stream cut before its checksum", -2,
     [] {
         std::vector<uint8_t> stream = Deflate(FilteredRows());
         stream.resize(stream.size() - 4);
         return Assemble(stream);
     }},
    {"checksum of the deflate stream wrong", -2,
     [] {
         std::vector<uint8_t> stream = Deflate(FilteredRows());
         stream.back() ^= 0x01;
         return Assemble(stream);
     }},
    {"checksum wrong, spread over chunks of 3 bytes", -2,
     [] {
         std::vector<uint8_t> stream = Deflate(FilteredRows());
         // The second of the four checksum bytes. In chunks of 3 bytes, a checksum of 4 has to
         // span at least two of them.
         stream[stream.size() - 3] ^= 0x40;
         return Assemble(stream, 3);
     }},
    {"intact in chunks of 3 bytes", IMG_ERR_NONE,
     [] { return Assemble(Deflate(FilteredRows()), 3); }},
    {"stream ends after a whole row with a wrong checksum", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> raw = FilteredRows();
         // Takes off two whole rows, 242 bytes, so 28 complete rows remain and the stream ends
         // exactly between rows.
         raw.resize(raw.size() - 2 * (kWidth * 3 + 1));
         std::vector<uint8_t> stream = Deflate(raw);
         stream.back() ^= 0x01;
         return Assemble(stream);
     }},
    {"stream ends after a whole row, in chunks of 1 byte", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> raw = FilteredRows();
         raw.resize(raw.size() - 2 * (kWidth * 3 + 1));
         return Assemble(Deflate(raw), 1);
     }},
    // 1636 x 5 grey in one stored block: the last row ends exactly where libpng's first read of
    // 8192 bytes ends, so the wrong checksum is only found after the picture, and tolerated.
    {"checksum wrong just past a full read", IMG_ERR_NONE,
     [] {
         constexpr unsigned kRowBytes = 1637;
         std::vector<uint8_t> stream = {0x78, 0x01, 0x01};
         // The length is 1637 * 5 = 8185. With two bytes of zlib header, one of block header and
         // four of length below, the rows end at 7 + 8185 = 8192. The length goes low byte first,
         // followed by its complement, as a stored block requires.
         const unsigned length = kRowBytes * 5;
         stream.insert(stream.end(),
                       {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                        static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
         for (unsigned i = 0; i < length; ++i) {
             // Rows start at 0, 1637, 3274, 4911 and 6548, whose remainders by 5 are 0, 2, 4, 1
             // and 3: every filter type occurs once.
             stream.push_back(static_cast<uint8_t>(i % kRowBytes == 0 ? i % 5 : i * 7));
         }
         stream.insert(stream.end(), {1, 2, 3, 4});
         // The width is one less than the row's bytes, as the filter byte is not a pixel. The
         // large chunk size keeps the stream in a single IDAT chunk.
         return Assemble(stream, 100000, {}, {}, {kRowBytes - 1, 5, PNG_COLOR_TYPE_GRAY});
     }},
    {"extra data in the deflate stream", IMG_ERR_NONE,
     [] {
         std::vector<uint8_t> raw = FilteredRows();
         raw.resize(raw.size() + 3000, 7);
         return Assemble(Deflate(raw));
     }},
    {"unknown filter type", IMG_ERR_FILE_READ,
     [] {
         std::vector<uint8_t> raw = FilteredRows();
         // Offset 121 * 17 = 2057 is the filter byte of row 17. Types 0 to 4 exist, so 5 is the
         // first invalid one.
         raw[(kWidth * 3 + 1) * 17] = 5;
         return Assemble(Deflate(raw));
     }},
    {"another chunk between IDAT chunks", IMG_ERR_FILE_READ,
     [] {
         // The inserted chunk is valid in itself and has a correct CRC; its place is the fault,
         // since PNG wants IDAT chunks to follow one another.
         return Assemble(Deflate(FilteredRows()), 200, Chunk("tEXt", {'a', 0, 'b'}, false));
     }},
    {"ancillary chunk with a broken CRC after the image data", IMG_ERR_NONE,
     [] {
         return Assemble(Deflate(FilteredRows()), 200, {}, Chunk("tEXt", {'a', 0, 'b'}, true));
     }},
    {"trailing garbage after IEND", IMG_ERR_NONE,
     [] {
         std::vector<uint8_t> png = Assemble(Deflate(FilteredRows()));
         png.insert(png.end(), {'g', 'a', 'r', 'b', 'a', 'g', 'e', 0, 0, 0, 9});
         return png;
     }},
};

TEST(PngPlainRows, DamagedFilesGiveLibpngsOutcome) {
    ScratchDir dir;
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const fs::path file = dir.File("damaged.png");
        WriteBytes(file, damage.make());
        ASSERT_TRUE(HasPlainRows(file));
        if (damage.expected != -2) {
            // Pins libpng's own result first. Without it, the comparison below would also pass if
            // libpng and the own paths agreed on an unexpected code.
            EXPECT_EQ(ReadVia(file, UINT_MAX, PngRowPath::kLibpng).code, damage.expected);
        }
        ExpectOwnPathsMatchLibpng(file, UINT_MAX);
        // Damage must give the same outcome in a reduced read: 20 is half the width of the 40 x 30
        // files.
        ExpectOwnPathsMatchLibpng(file, kWidth / 2);
    }
}

// ---- Progress -----------------------------------------------------------------------------------

// The same progress reports, and a cancel at the same report, on every path; the megapixel
// picture takes the second thread when chosen.
TEST(PngPlainRows, ProgressAndCancellingMatchLibpngsRows) {
    ScratchDir dir;
    const fs::path file = dir.File("large.png");
    WritePng(file, {PNG_COLOR_TYPE_RGB, 1024, 1024, -1, 8192});
    // A stop of 0 never cancels, so that round has to finish; the others cancel at that report.
    for (const unsigned stop : {0u, 1u, 7u, 60u}) {
        SCOPED_TRACE("stop after " + std::to_string(stop));
        unsigned calls = 0, lastDone = 0;
        int code = 0;
        Decoded expected;
        {
            // The scope ends this probe before the next one is made, as they share static
            // counters. That is why the results are copied out to the variables above.
            ProgressProbe probe(stop);
            expected = ReadVia(file, 256, PngRowPath::kLibpng);
            code = expected.code;
            calls = ProgressProbe::calls;
            lastDone = ProgressProbe::lastDone;
        }
        EXPECT_EQ(code, stop == 0 ? IMG_ERR_NONE : IMG_ERR_CANCELLED);
        for (const PngRowPath path : kOwnPaths) {
            SCOPED_TRACE(PathName(path));
            ProgressProbe probe(stop);
            const Decoded decoded = ReadVia(file, 256, path);
            EXPECT_EQ(decoded.code, code);
            EXPECT_TRUE(decoded.rgb == expected.rgb);
            // An equal number of calls shows that a path neither reports in other steps nor goes
            // on reporting after the cancel.
            EXPECT_EQ(ProgressProbe::calls, calls);
            EXPECT_EQ(ProgressProbe::lastDone, lastDone);
        }
    }
}

}  // namespace
