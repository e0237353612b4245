// The reduced readers of PNG, GIF, TIFF, BMP and PCX: the factor they choose, and that a reduced
// read gives exactly the full-size read averaged in k x k blocks, whatever path the format's
// rows take (in order, bottom-up, interlaced, tiled, RLE), with the full reader's errors.
#include "bmp/bmp_decoder.h"
#include "codec_io/row_reducer.h"
#include "codec_test_support.h"
#include "gif_test_support.h"
#include "pcx/pcx_decoder.h"
#include "tiff_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <png.h>

namespace {

using namespace codec_test;

// ---- The factor --------------------------------------------------------------------------------

struct FactorCase {
    // `minLongSide` is the least length the longer side may have after the reduction, and `factor`
    // is the answer expected for it.
    unsigned width, height, minLongSide, factor;
};

class ReductionFactorChoice : public ::testing::TestWithParam<FactorCase> {};

// Takes 24 x 18 with a least long side of 9: the common divisors are 1, 2, 3 and 6, and 3 would
// leave 24 / 3 = 8, so 2 is expected. When even the unreduced picture is too short, as 64 x 48 is
// for 65 or UINT_MAX, the answer is 1 and never a failure.
TEST_P(ReductionFactorChoice, IsTheLargestCommonDivisorKeepingTheLongSide) {
    const FactorCase& c = GetParam();
    EXPECT_EQ(imgdll::ReductionFactor(c.width, c.height, c.minLongSide), c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReductionFactorChoice,
    ::testing::Values(FactorCase{6000, 4000, 256, 20},  // 300 x 200: 25 would leave 240
                      FactorCase{24, 18, 4, 6}, FactorCase{24, 18, 9, 2},
                      FactorCase{18, 24, 12, 2},  // portrait: the height is the long side
                      FactorCase{40, 30, 1, 10}, FactorCase{64, 48, 64, 1},
                      FactorCase{64, 48, 65, 1}, FactorCase{64, 48, UINT_MAX, 1},
                      FactorCase{23, 17, 1, 1},        // prime sides: nothing divides both
                      FactorCase{4099, 4099, 1, 1},    // a prime square
                      FactorCase{8192, 8192, 1, 4096}  // capped, so the sums fit 32 bits
                      ));

// The averaging of the largest factor: 4096 x 4096 white samples sum to just below 2^32.
TEST(RowReducer, LargestFactorAveragesWithoutOverflow) {
    imgdll::RowReducer rows;
    // A factor equal to both sides makes the whole picture one block, so each channel ends as a
    // single sum of 4096 * 4096 * 255 = 4278190080. Adding half the divisor, 8388608, still stays
    // under 4294967296.
    ASSERT_EQ(rows.Begin(4096, 4096, 4096), IMG_ERR_NONE);
    const std::vector<uint8_t> white(size_t{4096} * 3, 255);
    // The row number goes in with each row, since some formats deliver their rows bottom-up or
    // interlaced. The block is complete only once all 4096 rows are in.
    for (unsigned y = 0; y < 4096; ++y) rows.Add(y, white.data());
    // The pixels leave the reducer here and belong to `pixels`; the reducer is still asked for its
    // width and height afterwards.
    const imgdll::UniqueHandle pixels = rows.Release();
    ASSERT_EQ(rows.width(), 1u);
    ASSERT_EQ(rows.height(), 1u);
    const uint8_t* rgb = imgdll::HandleBytes(pixels);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 255);
}

// ---- Fixtures ----------------------------------------------------------------------------------

// Noise, so any misplaced or misweighted sample shows: a fixed generator keeps it reproducible.
std::vector<uint8_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform. The
    // added 1 keeps a seed of 0 from starting at state 0.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest one merely alternates between 0 and 1.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Shifts give little-endian bytes whatever the order of the host: 1024 becomes 0x00, 0x04. Bits
// above the sixteenth are dropped.
std::vector<uint8_t> Le16(unsigned v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// `bytes` must not be `to` itself, because inserting a vector's own range into it is undefined.
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// `rgb` must hold width * height * 3 bytes, top row first, without padding between the rows.
bool WritePng(const fs::path& file, const std::vector<uint8_t>& rgb, unsigned width,
              unsigned height, bool interlaced) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The table points into `rgb` and copies nothing. It covers the whole picture at once because
    // png_write_image goes over the rows again for each Adam7 pass when the file is interlaced.
    std::vector<png_bytep> rows(height);
    for (unsigned y = 0; y < height; ++y) {
        rows[y] = const_cast<png_bytep>(rgb.data() + size_t{y} * width * 3);
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The result of fclose counts as part of the write: buffered bytes may reach the disk only
    // here, and a full disk would show only now.
    return std::fclose(out) == 0;
}

// The bottom-up kinds and RLE8 store the last picture row first under a positive height; the
// top-down kind stores the first row first under a negative one.
enum class BmpKind { kBottomUp24, kTopDown24, kBottomUp8, kRle8 };

// 24-bit or 8-bit (a 256-grey palette over noise indices) BITMAPINFOHEADER files; the RLE8 one
// stores each row as runs of two and single pixels, with a delta jump over the top row's start.
std::vector<uint8_t> EncodeBmp(unsigned width, unsigned height, BmpKind kind, uint32_t seed) {
    const bool indexed = kind == BmpKind::kBottomUp8 || kind == BmpKind::kRle8;
    const unsigned bits = indexed ? 8 : 24;
    // The samples are in picture order, top row first, one index or three R, G, B bytes a pixel.
    // The loops below rearrange them into file order.
    const std::vector<uint8_t> samples = Noise(size_t{width} * height * (indexed ? 1 : 3), seed);
    std::vector<uint8_t> data;
    // Uncompressed BMP rows are padded to a multiple of four bytes: 23 pixels of 24 bits take 69
    // bytes, and (69 + 3) / 4 * 4 gives 72. The RLE8 branch does not use the stride, since its
    // rows end with a marker.
    const size_t stride = (size_t{width} * bits / 8 + 3) / 4 * 4;
    if (kind == BmpKind::kRle8) {
        for (unsigned stored = 0; stored < height; ++stored) {
            // `stored` counts rows as the file holds them and `y` as the picture shows them, so
            // the first stored row is the picture's last.
            const unsigned y = height - 1 - stored;
            unsigned x = 0;
            // The last stored row is the picture's top one. The width check leaves at least one
            // pixel to encode after the jump of two.
            if (stored == height - 1 && width > 2) {
                data.insert(data.end(), {0, 2, 2, 0});  // skip two pixels: palette colour 0
                x = 2;
            }
            for (; x < width;) {
                const uint8_t index = samples[size_t{y} * width + x];
                // A pair of pixels takes the index of its first one, and the second sample goes
                // unused. A row of 23 pixels becomes eleven runs of two and a final run of one, so
                // no run crosses the end of the row.
                const unsigned run = x + 1 < width ? 2 : 1;
                data.insert(data.end(), {static_cast<uint8_t>(run), index});
                x += run;
            }
            // The pair 0, 0 ends the line; the top row gets one too, before the 0, 1 below that
            // ends the bitmap.
            data.insert(data.end(), {0, 0});
        }
        data.insert(data.end(), {0, 1});
    } else {
        for (unsigned stored = 0; stored < height; ++stored) {
            const unsigned y = kind == BmpKind::kTopDown24 ? stored : height - 1 - stored;
            // The row starts zeroed at full stride, so the padding bytes are written as zeros.
            std::vector<uint8_t> row(stride, 0);
            for (unsigned x = 0; x < width; ++x) {
                if (indexed) {
                    row[x] = samples[size_t{y} * width + x];
                } else {
                    const uint8_t* p = &samples[(size_t{y} * width + x) * 3];
                    // BMP stores blue first, while the samples are red first.
                    row[3 * x] = p[2], row[3 * x + 1] = p[1], row[3 * x + 2] = p[0];
                }
            }
            Append(data, row);
        }
    }
    const uint32_t paletteBytes = indexed ? 1024 : 0;
    // The pixel data follow the 14-byte file header, the 40-byte info header and the palette: at
    // 54 for 24-bit files and at 1078 for those with a palette. The size field and the offset
    // field below both build on this sum.
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> file = {'B', 'M'};
    Append(file, Le32(offset + static_cast<uint32_t>(data.size())));
    Append(file, Le32(0));
    Append(file, Le32(offset));
    Append(file, Le32(40));
    Append(file, Le32(width));
    // A negative height marks the rows as top-down: 18 is written as -18, which is 0xFFFFFFEE. The
    // sign has to agree with the row order chosen in the loop above.
    Append(file,
           Le32(kind == BmpKind::kTopDown24 ? static_cast<uint32_t>(-int32_t(height)) : height));
    Append(file, Le16(1));
    Append(file, Le16(bits));
    Append(file, Le32(kind == BmpKind::kRle8 ? 1 : 0));
    // The remaining header fields stay zero. Zero in the colour count stands for the full 256
    // entries of an 8-bit file, which is what the palette below supplies.
    for (int i = 0; i < 5; ++i) Append(file, Le32(0));
    if (indexed) {
        // Entries are blue, green, red and a reserved byte, so index 100 is red 50, green 155,
        // blue 100. Index 0 is pure green, not black, so the pixels skipped by the RLE8 delta have
        // a colour of their own.
        for (unsigned i = 0; i < 256; ++i) {
            // Distinct channels, so a swapped channel shows.
            file.insert(file.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>(i / 2), 0});
        }
    }
    Append(file, data);
    return file;
}

// 8-bit with the VGA palette, or 24-bit as three planes; every byte stored as a run of one.
std::vector<uint8_t> EncodePcx(unsigned width, unsigned height, bool planar24, uint32_t seed) {
    const unsigned planes = planar24 ? 3 : 1;
    // PCX lines have an even length: a width of 23 gives 24 bytes a line in each plane, the last
    // of them padding that is not part of the picture.
    const unsigned bytesPerLine = (width + 1) / 2 * 2;
    std::vector<uint8_t> file(128, 0);
    file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = 8;
    // The header holds the last column and row and not the size, so 24 is stored as 23. The first
    // column and row, in bytes 4 to 7, stay 0 from the fill above.
    file[8] = static_cast<uint8_t>(width - 1), file[9] = static_cast<uint8_t>((width - 1) >> 8);
    file[10] = static_cast<uint8_t>(height - 1), file[11] = static_cast<uint8_t>((height - 1) >> 8);
    file[65] = static_cast<uint8_t>(planes);
    file[66] = static_cast<uint8_t>(bytesPerLine);
    file[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    // The noise is laid out as the file stores it: for each row, one whole line per plane, padding
    // included. The pad bytes are noise too, so a reader that took one for a pixel would show it.
    const std::vector<uint8_t> samples = Noise(size_t{bytesPerLine} * planes * height, seed);
    // 0xC1 is a run of length one. Noise holds bytes of 0xC0 and above, which would be read as run
    // lengths if stored bare; with the prefix on each byte the data take exactly twice the
    // samples.
    for (const uint8_t b : samples) file.insert(file.end(), {0xC1, b});
    if (!planar24) {
        // The byte 0x0C announces the 768 palette bytes, which readers look for at the very end of
        // the file, so nothing may be appended after them.
        file.push_back(0x0C);
        for (unsigned i = 0; i < 256; ++i) {
            file.insert(file.end(), {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i),
                                     static_cast<uint8_t>(i * 7)});
        }
    }
    return file;
}

// With `framed` set, the width must be over 5 and the height over 3, or the frame would have no
// pixels.
std::vector<uint8_t> EncodeGif(unsigned width, unsigned height, bool framed, bool interlaced,
                               uint32_t seed) {
    GifFixture gif;
    gif.screenWidth = static_cast<int>(width);
    gif.screenHeight = static_cast<int>(height);
    for (int i = 0; i < 256; ++i) {
        gif.globalColours.push_back({static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                     static_cast<GifByteType>(i * 5)});
    }
    // By the palette above this is red 77, green 178, blue 129 (77 * 5 = 385, cut to eight bits),
    // a colour that the margins of a framed picture can show.
    gif.backgroundIndex = 77;
    GifFixtureFrame frame;
    // A frame smaller than the screen, off its corner: the rows and columns around it are
    // background.
    frame.left = framed ? 3 : 0;
    frame.top = framed ? 2 : 0;
    // A 24 x 18 screen gets a 19 x 15 frame at column 3, row 2, leaving two columns free on the
    // right and one row below. Reduced by 6, the first block then mixes background columns 0 to 2
    // with frame columns 3 to 5.
    frame.width = static_cast<int>(width) - (framed ? 5 : 0);
    frame.height = static_cast<int>(height) - (framed ? 3 : 0);
    frame.interlaced = interlaced;
    frame.indices = Noise(size_t(frame.width) * size_t(frame.height), seed);
    gif.frames.push_back(frame);
    return EncodeGifFixture(gif);
}

bool WriteTiff(const fs::path& file, unsigned width, unsigned height, uint16_t orientation,
               uint32_t tileSide, uint32_t seed) {
    TiffFixture tiff;
    tiff.width = width;
    tiff.height = height;
    tiff.orientation = orientation;
    tiff.rowsPerStrip = 3;  // bands that do not line up with the blocks
    // The storages pass 0 for strips and 16 for tiles, as TIFF wants tile sides in multiples of
    // 16. Reduced by 6, a block over columns 12 to 17 lies across the tile edge at 16, so its sum
    // has to be gathered from two tiles.
    tiff.tileSide = tileSide;
    tiff.samplesData = Noise(size_t{width} * height * 3, seed);
    return WriteTiffFixture(file.string(), tiff);
}

// ---- Readers -----------------------------------------------------------------------------------

// A format's full-size read, and its reduced read (minLongSide), of the same file.
struct ReaderPair {
    // Both give the picture or the error code as a `Decoded`, so the tests can compare the two
    // reads without knowing the format.
    std::function<Decoded(const fs::path&)> full;
    std::function<Decoded(const fs::path&, unsigned)> reduced;
};

// The two C functions are template arguments, so the lambdas capture nothing and one body serves
// every format whose readers have these signatures.
template <ImgHandle (*Full)(const char*, unsigned*, unsigned*),
          ImgHandle (*Reduced)(const char*, unsigned*, unsigned*, unsigned)>
ReaderPair Readers() {
    return {[](const fs::path& file) { return Read(Full, file); },
            [](const fs::path& file, unsigned minLongSide) {
                unsigned width = 0, height = 0;
                // The read is a statement of its own because the order in which arguments are
                // evaluated is not fixed: called inside `Take(...)`, the sizes could be passed on
                // before the reader had filled them in.
                ImgHandle handle = Reduced(file.string().c_str(), &width, &height, minLongSide);
                return Take(handle, width, height);
            }};
}

// The GIF readers, with the colour each gives folded into the result: the two must agree.
Decoded WithColour(Decoded decoded, ImgColorRef colour) {
    // The colour goes in as three bytes after the pixels, so one comparison of `rgb` covers both.
    // A failed read gets nothing added and keeps its error code.
    if (decoded.ok()) {
        decoded.rgb.insert(decoded.rgb.end(),
                           {IMG_GET_R(colour), IMG_GET_G(colour), IMG_GET_B(colour)});
    }
    return decoded;
}

// These readers also give back a colour through a fourth pointer, which does not fit the
// signatures `Readers` accepts.
ReaderPair GifReaders() {
    return {[](const fs::path& file) {
                unsigned width = 0, height = 0;
                ImgColorRef colour = 0;
                ImgHandle handle = ImgReadGif(file.string().c_str(), &width, &height, &colour);
                return WithColour(Take(handle, width, height), colour);
            },
            [](const fs::path& file, unsigned minLongSide) {
                unsigned width = 0, height = 0;
                ImgColorRef colour = 0;
                ImgHandle handle =
                    ImgReadGifReduced(file.string().c_str(), &width, &height, &colour, minLongSide);
                return WithColour(Take(handle, width, height), colour);
            }};
}

// The mean of each k x k block, rounded to nearest (halves up). A GIF's colour, folded in after
// the pixels, is carried over.
Decoded BoxReduce(const Decoded& full, unsigned k) {
    // `k` must divide both sides, as the factors of the size cases do; otherwise the columns and
    // rows left over would be dropped. Only the size and the bytes are filled in, so a caller
    // compares `rgb` and not the code.
    Decoded out;
    out.width = full.width / k;
    out.height = full.height / k;
    const size_t pixels = size_t{full.width} * full.height * 3;
    for (unsigned y = 0; y < out.height; ++y) {
        for (unsigned x = 0; x < out.width; ++x) {
            for (unsigned c = 0; c < 3; ++c) {
                double sum = 0;
                for (unsigned j = 0; j < k; ++j) {
                    for (unsigned i = 0; i < k; ++i) {
                        // In a picture 24 wide with k = 6, block x = 2, y = 1 and offset i = 3, j
                        // = 0 is column 15 of row 6, so its red byte is at (6 * 24 + 15) * 3 =
                        // 477.
                        sum += full.rgb[((size_t{y} * k + j) * full.width + x * k + i) * 3 + c];
                    }
                }
                // The samples 1, 2, 2, 1 sum to 6; 6 / 4 + 0.5 is 2.0, so the mean of 1.5 becomes
                // 2. The sums are whole numbers that a double holds exactly, so no error builds up
                // before the division.
                out.rgb.push_back(static_cast<uint8_t>(std::floor(sum / (k * k) + 0.5)));
            }
        }
    }
    // For formats without a colour the range is empty and nothing is added. With k = 1 the result
    // is the full picture unchanged.
    out.rgb.insert(out.rgb.end(), full.rgb.begin() + static_cast<std::ptrdiff_t>(pixels),
                   full.rgb.end());
    return out;
}

// One way of storing a picture: the file it writes and the readers of its format.
struct Storage {
    // The name becomes part of the test name, so it must be unique and made of letters, digits and
    // underscores, or GoogleTest rejects the suite.
    std::string name;
    std::string extension;
    std::function<bool(const fs::path&, unsigned, unsigned)> write;
    ReaderPair readers;
};

// The expected factor is spelled out and not asked of `ReductionFactor`, so the tests also check
// the factor that each reader really applies.
struct SizeCase {
    unsigned width, height, minLongSide, factor;
};

// GoogleTest finds these by argument-dependent lookup, so they have to stay in the namespace of
// the types they print.
void PrintTo(const Storage& storage, std::ostream* os) { *os << storage.name; }
void PrintTo(const SizeCase& size, std::ostream* os) {
    *os << size.width << "x" << size.height << " for " << size.minLongSide;
}

bool WriteAll(const fs::path& file, const std::vector<uint8_t>& bytes) {
    WriteBytes(file, bytes);
    // Comparing the size on disk turns a short write into a failed setup, which would otherwise
    // look like a reader's error.
    return fs::file_size(file) == bytes.size();
}

// Each helper returns a writer that captures its options by value, because the writer outlives the
// call that made it. The seeds come from the size alone, so a storage writes the same picture each
// time it is asked for the same size.
std::vector<Storage> Storages() {
    auto png = [](bool interlaced) {
        return [interlaced](const fs::path& f, unsigned w, unsigned h) {
            return WritePng(f, Noise(size_t{w} * h * 3, w * 31 + h), w, h, interlaced);
        };
    };
    auto bmp = [](BmpKind kind) {
        return [kind](const fs::path& f, unsigned w, unsigned h) {
            return WriteAll(f, EncodeBmp(w, h, kind, w + h));
        };
    };
    auto gif = [](bool framed, bool interlaced) {
        return [framed, interlaced](const fs::path& f, unsigned w, unsigned h) {
            return WriteAll(f, EncodeGif(w, h, framed, interlaced, w * h));
        };
    };
    auto tiff = [](uint16_t orientation, uint32_t tile) {
        return [orientation, tile](const fs::path& f, unsigned w, unsigned h) {
            return WriteTiff(f, w, h, orientation, tile, w ^ h);
        };
    };
    auto pcx = [](bool planar24) {
        return [planar24](const fs::path& f, unsigned w, unsigned h) {
            return WriteAll(f, EncodePcx(w, h, planar24, w * 7 + h));
        };
    };
    const ReaderPair pngReaders = Readers<ImgReadPng, ImgReadPngReduced>();
    const ReaderPair bmpReaders = Readers<ImgReadBmp, ImgReadBmpReduced>();
    const ReaderPair tiffReaders = Readers<ImgReadTiff, ImgReadTiffReduced>();
    const ReaderPair pcxReaders = Readers<ImgReadPcx, ImgReadPcxReduced>();
    return {
        {"png", "png", png(false), pngReaders},
        {"png_interlaced", "png", png(true), pngReaders},
        {"bmp_bottom_up", "bmp", bmp(BmpKind::kBottomUp24), bmpReaders},
        {"bmp_top_down", "bmp", bmp(BmpKind::kTopDown24), bmpReaders},
        {"bmp_palette", "bmp", bmp(BmpKind::kBottomUp8), bmpReaders},
        {"bmp_rle8", "bmp", bmp(BmpKind::kRle8), bmpReaders},
        {"gif", "gif", gif(false, false), GifReaders()},
        {"gif_frame_at_offset", "gif", gif(true, false), GifReaders()},
        {"gif_interlaced_frame_at_offset", "gif", gif(true, true), GifReaders()},
        {"tiff_strips", "tif", tiff(ORIENTATION_TOPLEFT, 0), tiffReaders},
        {"tiff_tiles", "tif", tiff(ORIENTATION_TOPLEFT, 16), tiffReaders},
        {"tiff_bottom_up", "tif", tiff(ORIENTATION_BOTLEFT, 0), tiffReaders},
        {"pcx_palette", "pcx", pcx(false), pcxReaders},
        {"pcx_planar24", "pcx", pcx(true), pcxReaders},
    };
}

// Gives names such as png_interlaced_24x18_min4. The least long side has to be in the name, as 24
// x 18 occurs twice among the sizes.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Storage, SizeCase>>& info) {
    const auto& [storage, size] = info.param;
    return storage.name + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
           "_min" + std::to_string(size.minLongSide);
}

class ReducedRead : public ::testing::TestWithParam<std::tuple<Storage, SizeCase>> {};

TEST_P(ReducedRead, EqualsTheFullReadAveragedInBlocks) {
    const auto& [storage, size] = GetParam();
    ScratchDir dir;
    const fs::path file = dir.File("picture." + storage.extension);
    ASSERT_TRUE(storage.write(file, size.width, size.height));
    // The full read serves as the reference, so it must succeed before anything is compared. What
    // is proved is that the two reads agree, not that either matches the samples written.
    const Decoded full = storage.readers.full(file);
    ASSERT_TRUE(full.ok()) << Outcome(full);
    ASSERT_EQ(full.width, size.width);
    const Decoded reduced = storage.readers.reduced(file, size.minLongSide);
    ASSERT_TRUE(reduced.ok()) << Outcome(reduced);
    EXPECT_EQ(reduced.width, size.width / size.factor);
    EXPECT_EQ(reduced.height, size.height / size.factor);
    // The vectors are compared inside EXPECT_TRUE so that a mismatch does not print the bytes of
    // both pictures.
    EXPECT_TRUE(reduced.rgb == BoxReduce(full, size.factor).rgb);
}

// The sizes cover a landscape and a portrait picture, a reduction by the whole common divisor (40
// x 30 to 4 x 3), and sides without a common divisor, where the factor is 1 and the reduced read
// must equal the full one byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReducedRead,
    ::testing::Combine(::testing::ValuesIn(Storages()),
                       ::testing::Values(SizeCase{24, 18, 4, 6}, SizeCase{24, 18, 9, 2},
                                         SizeCase{18, 24, 12, 2}, SizeCase{40, 30, 1, 10},
                                         SizeCase{23, 17, 2, 1})),
    CaseName);

// Cut files, missing files and bad arguments: the reduced read fails exactly as the full one,
// and where a cut file still decodes, both agree on the picture.
class ReducedReadFailure : public ::testing::TestWithParam<Storage> {};

TEST_P(ReducedReadFailure, GivesTheFullReadsOutcome) {
    const Storage& storage = GetParam();
    ScratchDir dir;
    const fs::path whole = dir.File("whole." + storage.extension);
    ASSERT_TRUE(storage.write(whole, 24, 18));
    const std::vector<uint8_t> bytes = FileBytes(whole);
    const fs::path cut = dir.File("cut." + storage.extension);
    // The lengths run from an empty file through a cut within the header and two within the file
    // to one that lacks only its last byte, where a format may still decode.
    for (const size_t length :
         {size_t{0}, size_t{10}, bytes.size() / 3, bytes.size() * 2 / 3, bytes.size() - 1}) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(bytes.size()));
        WriteBytes(cut, std::vector<uint8_t>(bytes.begin(),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        const Decoded full = storage.readers.full(cut);
        const Decoded reduced = storage.readers.reduced(cut, 4);
        // The codes are compared whatever they are, so a cut that one reader accepts and the other
        // refuses fails here, before the pictures are looked at.
        EXPECT_EQ(reduced.code, full.code);
        if (full.ok() && reduced.ok()) {
            // The factor 6 belongs to the values above: 24 x 18 with a least long side of 4
            // becomes 4 x 3. Changing the size or the 4 means changing it too.
            EXPECT_TRUE(reduced.rgb == BoxReduce(full, 6).rgb);
        }
    }
    const Decoded missing = storage.readers.reduced(dir.File("missing." + storage.extension), 4);
    EXPECT_EQ(missing.code, IMG_ERR_FILE_OPEN);
}

TEST_P(ReducedReadFailure, ReportsProgressAndCancelsAsTheFullReadDoes) {
    const Storage& storage = GetParam();
    ScratchDir dir;
    const fs::path file = dir.File("picture." + storage.extension);
    ASSERT_TRUE(storage.write(file, 40, 30));
    unsigned fullCalls = 0, fullTotal = 0;
    {
        const ProgressProbe probe;
        ASSERT_TRUE(storage.readers.full(file).ok());
        // The counters belong to the class and not to one probe, so the figures of the full read
        // are copied out before the next probe's read counts its own.
        fullCalls = ProgressProbe::calls;
        fullTotal = ProgressProbe::lastTotal;
    }
    {
        const ProgressProbe probe;
        ASSERT_TRUE(storage.readers.reduced(file, 1).ok());
        // The reduced picture has 3 rows against 30 in the full one, yet the calls and the total
        // must match: progress follows the work on the file, not the rows given back.
        EXPECT_EQ(ProgressProbe::calls, fullCalls);
        EXPECT_EQ(ProgressProbe::lastTotal, fullTotal);
    }
    const ProgressProbe stopping(2);
    EXPECT_EQ(storage.readers.reduced(file, 1).code, IMG_ERR_CANCELLED);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReducedReadFailure, ::testing::ValuesIn(Storages()),
                         [](const auto& info) { return info.param.name; });

// Files of several megabytes, whose pages the readers hand back as the decoder passes them: the
// full and the reduced read of each equal the decoder's result from the same bytes in memory, so
// no page is handed back while it is still needed, or read back wrongly.
struct LargeFile {
    // `pcx` selects both the file readers and the in-memory decoder, so it must agree with the
    // format that `encode` produces.
    std::string name;
    std::string extension;
    std::function<std::vector<uint8_t>(unsigned, unsigned)> encode;
    bool pcx;
};

void PrintTo(const LargeFile& large, std::ostream* os) { *os << large.name; }

// Calls the decoder directly on the vector, with no file involved. A least long side of UINT_MAX
// allows no reduction, so it stands for the full read.
Decoded DecodeInMemory(const std::vector<uint8_t>& file, bool pcx, unsigned minLongSide) {
    imgdll::RgbImage image;
    Decoded decoded;
    decoded.code = pcx ? imgdll::pcx::DecodePcx(file, image, false, minLongSide)
                       : imgdll::bmp::DecodeBmpFile(file, image, false, minLongSide);
    if (!decoded.ok()) return decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    const uint8_t* rgb = imgdll::HandleBytes(image.pixels);
    // The bytes are copied because `image` holds the pixels and is destroyed on return.
    decoded.rgb.assign(rgb, rgb + size_t{image.width} * image.height * 3);
    return decoded;
}

class LargeFileRead : public ::testing::TestWithParam<LargeFile> {};

TEST_P(LargeFileRead, EqualsTheDecodeOfTheBytesInMemory) {
    const LargeFile& large = GetParam();
    const ReaderPair readers = large.pcx ? Readers<ImgReadPcx, ImgReadPcxReduced>()
                                         : Readers<ImgReadBmp, ImgReadBmpReduced>();
    ScratchDir dir;
    const fs::path file = dir.File("large." + large.extension);
    // RLE8 gives the smallest file at this size: about 1922 bytes a row over 1440 rows, some 2.77
    // million bytes, still above the 2 MiB required below. A smaller picture could fall under it.
    const std::vector<uint8_t> bytes = large.encode(1920, 1440);
    ASSERT_GT(bytes.size(), size_t{2} << 20);  // pages are handed back a megabyte at a time
    WriteBytes(file, bytes);
    // For 256 the factor is 6, the largest divisor of both 1920 and 1440 that keeps the long side
    // at 256 or more, giving 320 x 240.
    for (const unsigned minLongSide : {UINT_MAX, 256u}) {
        SCOPED_TRACE("min_long_side " + std::to_string(minLongSide));
        const Decoded expected = DecodeInMemory(bytes, large.pcx, minLongSide);
        ASSERT_TRUE(expected.ok()) << Outcome(expected);
        const Decoded read =
            minLongSide == UINT_MAX ? readers.full(file) : readers.reduced(file, minLongSide);
        ASSERT_TRUE(read.ok()) << Outcome(read);
        EXPECT_EQ(read.width, expected.width);
        EXPECT_EQ(read.height, expected.height);
        EXPECT_TRUE(read.rgb == expected.rgb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LargeFileRead,
    ::testing::Values(
        LargeFile{"bmp_bottom_up", "bmp",
                  [](unsigned w, unsigned h) { return EncodeBmp(w, h, BmpKind::kBottomUp24, 3); },
                  false},
        LargeFile{"bmp_top_down", "bmp",
                  [](unsigned w, unsigned h) { return EncodeBmp(w, h, BmpKind::kTopDown24, 4); },
                  false},
        LargeFile{"bmp_rle8", "bmp",
                  [](unsigned w, unsigned h) { return EncodeBmp(w, h, BmpKind::kRle8, 5); }, false},
        LargeFile{"pcx_planar24", "pcx",
                  [](unsigned w, unsigned h) { return EncodePcx(w, h, true, 6); }, true}),
    [](const auto& info) { return info.param.name; });

// Pictures over IMG_MAX_PIXELS are refused before anything is decoded, reduced or not.
TEST(ReducedReadLimits, PicturesOverThePixelCapAreOutOfMemory) {
    ScratchDir dir;
    // 16384 x 16385 = 2^28 + 16384 pixels, in headers with no data behind them.
    std::vector<uint8_t> pcx = EncodePcx(2, 1, false, 1);
    // PCX holds the last column and row: 0x3FFF is 16383 for a width of 16384, and 0x4000 is 16384
    // for a height of 16385.
    pcx[8] = 0xFF, pcx[9] = 0x3F, pcx[10] = 0x00, pcx[11] = 0x40;
    std::vector<uint8_t> bmp = EncodeBmp(2, 2, BmpKind::kBottomUp24, 1);
    for (int i = 0; i < 4; ++i) {
        // Bytes 18 and 22 are where `EncodeBmp` puts the width and the height; the rest of the 2 x
        // 2 file stays as it was.
        bmp[18 + i] = Le32(16384)[i];
        bmp[22 + i] = Le32(16385)[i];
    }
    std::vector<uint8_t> gif = EncodeGif(2, 2, false, false, 1);
    // Only the screen size changes, to 0x4000 x 0x4001; the frame inside remains 2 x 2, so the
    // refusal has to come from the screen size.
    gif[6] = 0x00, gif[7] = 0x40, gif[8] = 0x01, gif[9] = 0x40;
    WriteBytes(dir.File("big.pcx"), pcx);
    WriteBytes(dir.File("big.bmp"), bmp);
    WriteBytes(dir.File("big.gif"), gif);
    unsigned width = 0, height = 0;
    ImgColorRef colour = 0;
    EXPECT_EQ(ImgReadPcxReduced(dir.File("big.pcx").c_str(), &width, &height, 256), nullptr);
    // The code is read straight after each call, before the next reader can replace it.
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
    EXPECT_EQ(ImgReadBmpReduced(dir.File("big.bmp").c_str(), &width, &height, 256), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
    EXPECT_EQ(ImgReadGifReduced(dir.File("big.gif").c_str(), &width, &height, &colour, 256),
              nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
    // A null file name is a parameter error and has to be told apart from a file that cannot be
    // opened.
    EXPECT_EQ(ImgReadPngReduced(nullptr, &width, &height, 256), nullptr);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
}

}  // namespace
