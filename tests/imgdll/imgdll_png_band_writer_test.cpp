// The PNG writer's path for large pictures: rows filtered adaptively (held against a plain
// reference and undone by the reader's own unfiltering), bands deflated on several threads and
// joined into one zlib stream (inflated back to the filtered rows, which checks the joined
// Adler-32, and every chunk's CRC checked), whole files read back by libpng and pngcheck,
// progress and cancelling from the calling thread, and streams that fail.
#include "codec_test_support.h"
#include "png/png_banded_idat.h"
#include "png/png_deflate_choice.h"
#include "png/png_encode_glue.h"
#include "png/png_row_filter_choice.h"
#include "png/png_row_filters.h"
#include "png_test_support.h"
#include "support/private_devices.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace codec_test;
using namespace imgdll::png;
using imgdll::RowProgress;

// ---- A plain reference of the row filters ----------------------------------------------------

// The five filters byte by byte as the format defines them.
std::vector<uint8_t> ReferenceFilter(int filter, const uint8_t* row, const uint8_t* prior,
                                     size_t bytes, unsigned pixelBytes) {
    std::vector<uint8_t> out(bytes + 1);
    out[0] = static_cast<uint8_t>(filter);
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int b = prior[i];
        const int c = i >= pixelBytes ? prior[i - pixelBytes] : 0;
        int predicted = 0;
        switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
        }
        out[i + 1] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

// The filter whose bytes, taken as signed, have the smallest sum of magnitudes; the first of
// equals.
std::vector<uint8_t> ReferenceAdaptive(const uint8_t* row, const uint8_t* prior, size_t bytes,
                                       unsigned pixelBytes) {
    std::vector<uint8_t> best;
    uint64_t bestSum = UINT64_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        auto candidate = ReferenceFilter(filter, row, prior, bytes, pixelBytes);
        uint64_t sum = 0;
        for (size_t i = 1; i < candidate.size(); ++i)
            sum += static_cast<uint64_t>(std::abs(int{static_cast<int8_t>(candidate[i])}));
        if (sum < bestSum) {
            bestSum = sum;
            best = std::move(candidate);
        }
    }
    return best;
}

// ---- Pictures ------------------------------------------------------------------------------

enum class Content { kNoise, kDrawing, kFlat, kShading, kDithered };

const char* ContentName(Content content) {
    switch (content) {
        case Content::kNoise: return "noise";
        case Content::kDrawing: return "drawing";
        case Content::kFlat: return "flat";
        case Content::kShading: return "shading";
        case Content::kDithered: return "dithered";
    }
    return "?";
}

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels;

    unsigned Channels() const { return indexed ? 1 : 3; }
    RowsToFilter Rows() const {
        RowsToFilter rows;
        rows.pixels = pixels.data();
        rows.stride = size_t{width} * Channels();
        rows.height = height;
        rows.pixelBytes = Channels();
        rows.adaptive = !indexed;
        return rows;
    }
};

// Noise: random samples; drawing: black strokes on white, as text and diagrams are; flat: one
// colour; shading: a photograph's smooth shading under fine noise; dithered: a gentle slope
// whose steps are dithered, as a photograph reduced to a palette is. Palette indices stay
// below 200.
Picture MakePicture(unsigned width, unsigned height, bool indexed, Content content) {
    Picture picture{width, height, indexed, {}};
    const unsigned channels = picture.Channels();
    picture.pixels.assign(size_t{width} * height * channels, indexed ? 7 : 255);
    std::mt19937 random(width * 31 + height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* pixel = &picture.pixels[(size_t{y} * width + x) * channels];
            for (unsigned c = 0; c < channels; ++c) {
                switch (content) {
                    case Content::kNoise:
                        pixel[c] = static_cast<uint8_t>(random() % (indexed ? 200 : 256));
                        break;
                    case Content::kDrawing:
                        if ((y % 40 < 3 && x % 300 < 250) ||
                            ((x * 7 + y * 3) % 97 < 2 && y % 40 < 30))
                            pixel[c] = 0;
                        break;
                    case Content::kFlat: pixel[c] = 77; break;
                    case Content::kShading:
                        pixel[c] = static_cast<uint8_t>((x / 9 + y / 13 + random() % 4) % 200);
                        break;
                    case Content::kDithered:
                        pixel[c] = static_cast<uint8_t>(((x + y) / 16 + random() % 2) % 200);
                        break;
                }
            }
        }
    }
    return picture;
}

// The picture's rows filtered as the writer must filter them: adaptively for RGB, with filter
// None for palette indices.
std::vector<uint8_t> ReferenceFilteredRows(const Picture& picture) {
    const RowsToFilter rows = picture.Rows();
    const std::vector<uint8_t> zeros(rows.stride, 0);
    std::vector<uint8_t> filtered;
    for (unsigned y = 0; y < rows.height; ++y) {
        const uint8_t* row = rows.pixels + size_t{y} * rows.stride;
        const uint8_t* prior = y == 0 ? zeros.data() : row - rows.stride;
        const auto out = rows.adaptive ? ReferenceAdaptive(row, prior, rows.stride, 3)
                                       : ReferenceFilter(0, row, prior, rows.stride, 1);
        filtered.insert(filtered.end(), out.begin(), out.end());
    }
    return filtered;
}

// ---- Streams and chunks ----------------------------------------------------------------------

// What `write(stream)` puts into a stdio stream, and the code it returns.
struct Written {
    int code = -1;
    std::vector<uint8_t> bytes;
};

Written WriteToMemory(const std::function<int(std::FILE*)>& write) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    Written written;
    if (stream == nullptr) return written;
    written.code = write(stream);
    std::fclose(stream);
    written.bytes.assign(buffer, buffer + size);
    std::free(buffer);
    return written;
}

std::vector<std::string> ChunkTypes(const std::vector<PngChunk>& chunks) {
    std::vector<std::string> types;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type != "IDAT" || types.empty() || types.back() != "IDAT")
            types.push_back(chunk.type);
    }
    return types;
}

std::vector<uint8_t> JoinedImageData(const std::vector<PngChunk>& chunks) {
    std::vector<uint8_t> joined;
    for (const PngChunk& chunk : chunks)
        if (chunk.type == "IDAT") joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
    return joined;
}

// zlib's own inflation of a whole stream, which checks its Adler-32; empty when it fails or
// does not give exactly `expectedBytes`.
std::vector<uint8_t> Uncompressed(const std::vector<uint8_t>& stream, size_t expectedBytes) {
    std::vector<uint8_t> out(expectedBytes + 1);
    uLongf length = out.size();
    if (uncompress(out.data(), &length, stream.data(), stream.size()) != Z_OK ||
        length != expectedBytes) {
        return {};
    }
    out.resize(length);
    return out;
}

void PutChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const uint32_t values[] = {static_cast<uint32_t>(data.size()),
                               static_cast<uint32_t>(crc32(0, body.data(), body.size()))};
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(values[0] >> (24 - 8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(values[1] >> (24 - 8 * i)));
}

// A whole file around image data chunks made by the band writer: signature, IHDR, a grey PLTE
// for palette pictures, the chunks, IEND.
std::vector<uint8_t> FileAround(const Picture& picture, const std::vector<uint8_t>& imageData) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(picture.width >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(picture.height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = picture.indexed ? 3 : 2;
    PutChunk(file, "IHDR", header);
    if (picture.indexed) {
        std::vector<uint8_t> palette;
        for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, static_cast<uint8_t>(i));
        PutChunk(file, "PLTE", palette);
    }
    file.insert(file.end(), imageData.begin(), imageData.end());
    PutChunk(file, "IEND", {});
    return file;
}

std::vector<uint8_t> RowsJoined(const RawPng& png) {
    std::vector<uint8_t> joined;
    for (const auto& row : png.rows) joined.insert(joined.end(), row.begin(), row.end());
    return joined;
}

// pngcheck's verdict on `file`; true when the tool is missing (said once).
bool PngcheckAccepts(const fs::path& file) {
    static const bool installed = ToolInstalled("pngcheck");
    static bool told = false;
    if (!installed) {
        if (!told) std::printf("pngcheck is not installed: files are not checked with it\n");
        told = true;
        return true;
    }
    return ToolAccepts("pngcheck -q '" + file.string() + "'");
}

// ---- The row filters --------------------------------------------------------------------------

// Every filter, and the adaptive choice among them, byte for byte as the plain reference, on
// rows made to tie (all zero, all 0x80, a row equal to the one above), to wrap around (0 and
// 255), smooth and random; and each filtered row undone by the reader's unfiltering.
TEST(PngRowFilterChoice, MatchesThePlainReferenceAndUndoes) {
    const struct {
        const char* name;
        std::function<uint8_t(size_t i, bool above, std::mt19937& random)> sample;
    } contents[] = {
        {"random", [](size_t, bool, std::mt19937& r) { return static_cast<uint8_t>(r()); }},
        {"zeros", [](size_t, bool, std::mt19937&) { return uint8_t{0}; }},
        {"all 0x80", [](size_t, bool, std::mt19937&) { return uint8_t{0x80}; }},
        {"0 and 255", [](size_t, bool, std::mt19937& r) { return uint8_t(r() % 2 ? 255 : 0); }},
        {"smooth", [](size_t i, bool above, std::mt19937&) { return uint8_t(i * 3 + above); }},
        {"same as above", [](size_t i, bool, std::mt19937&) { return uint8_t(i * 37 % 251); }},
    };
    for (const auto& content : contents) {
        for (const unsigned pixelBytes : {1u, 3u}) {
            for (const size_t bytes : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{7},
                                       size_t{33}, size_t{3001}}) {
                std::mt19937 random(static_cast<unsigned>(bytes * 7 + pixelBytes));
                std::vector<uint8_t> prior(bytes), row(bytes);
                for (size_t i = 0; i < bytes; ++i) prior[i] = content.sample(i, true, random);
                for (size_t i = 0; i < bytes; ++i) row[i] = content.sample(i, false, random);
                const std::string where = std::string(content.name) + ", " + std::to_string(bytes) +
                                          " bytes of " + std::to_string(pixelBytes);
                for (int filter = 0; filter < kRowFilterCount; ++filter) {
                    std::vector<uint8_t> out(bytes + 1);
                    FilterRow(static_cast<uint8_t>(filter), row.data(), prior.data(), bytes,
                              pixelBytes, out.data());
                    EXPECT_EQ(out,
                              ReferenceFilter(filter, row.data(), prior.data(), bytes, pixelBytes))
                        << where << ", filter " << filter;
                }
                std::vector<uint8_t> out(bytes + 1);
                const uint8_t chosen =
                    FilterRowAdaptive(row.data(), prior.data(), bytes, pixelBytes, out.data());
                EXPECT_EQ(out, ReferenceAdaptive(row.data(), prior.data(), bytes, pixelBytes))
                    << where;
                EXPECT_EQ(chosen, out[0]) << where;
                std::vector<uint8_t> undone(out.begin() + 1, out.end());
                ASSERT_TRUE(UnfilterRow(out[0], undone.data(), prior.data(), bytes, pixelBytes));
                EXPECT_EQ(undone, row) << where;
            }
        }
    }
}

// A row longer than the stretches the sums are kept in: Up suits all of it but its last
// stretch, which alone would choose Sub, so a sum that kept only the last stretch shows.
TEST(PngRowFilterChoice, LongRowsSumEveryStretch) {
    const size_t bytes = (size_t{1} << 22) + 30003;
    std::mt19937 random(5);
    std::vector<uint8_t> prior(bytes), row(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        prior[i] = static_cast<uint8_t>(random());
        row[i] = i < bytes - 30000 ? static_cast<uint8_t>(prior[i] + random() % 5) : 100;
    }
    std::vector<uint8_t> out(bytes + 1);
    EXPECT_EQ(FilterRowAdaptive(row.data(), prior.data(), bytes, 3, out.data()), kFilterUp);
    EXPECT_EQ(out, ReferenceAdaptive(row.data(), prior.data(), bytes, 3));
}

// ---- Image data in bands ------------------------------------------------------------------------

struct BandCase {
    unsigned width;
    unsigned height;
    bool indexed;
    Content content;
    unsigned bandRows;
};

std::string Describe(const BandCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) +
           (c.indexed ? " palette " : " RGB ") + ContentName(c.content) + ", bands of " +
           std::to_string(c.bandRows);
}

// The chunks inflate, as one zlib stream, to exactly the rows filtered as the reference filters
// them, whatever the bands and threads; the bytes do not depend on the thread count; and the
// chunks around them make a file libpng reads back to the picture. Heights fall on, one short
// of and one past a band's end; narrow pictures need many rows above a band for its
// dictionary, wide ones only part of one.
TEST(PngBandedImageData, InflatesToTheFilteredRowsOnAnyThreads) {
    const BandCase cases[] = {
        {7, 10, false, Content::kNoise, 5},       {7, 9, false, Content::kNoise, 5},
        {7, 11, false, Content::kNoise, 5},       {5, 1, false, Content::kNoise, 1},
        {1, 40000, false, Content::kNoise, 9000}, {20000, 3, false, Content::kNoise, 1},
        {640, 37, false, Content::kDrawing, 4},   {640, 37, true, Content::kDrawing, 4},
        {641, 13, true, Content::kNoise, 1},      {300, 64, false, Content::kFlat, 7},
        {1, 40001, true, Content::kNoise, 9000},
    };
    ScratchDir dir;
    for (const BandCase& c : cases) {
        const Picture picture = MakePicture(c.width, c.height, c.indexed, c.content);
        const RowsToFilter rows = picture.Rows();
        const std::vector<uint8_t> filtered = ReferenceFilteredRows(picture);
        std::vector<DeflateSetting> settings = {UsualDeflate(rows)};
        for (const FasterDeflate& faster : FasterDeflates(rows)) settings.push_back(faster.setting);
        for (const DeflateSetting& setting : settings) {
            std::vector<uint8_t> oneThread;
            for (const unsigned threads : {1u, 2u, 3u}) {
                const std::string where = Describe(c) + ", level " + std::to_string(setting.level) +
                                          ", strategy " + std::to_string(setting.strategy) + ", " +
                                          std::to_string(threads) + " threads";
                const Written written = WriteToMemory([&](std::FILE* stream) {
                    return WriteImageDataInBands(stream, rows, {setting}, {},
                                                 {threads, c.bandRows});
                });
                ASSERT_EQ(written.code, IMG_ERR_NONE) << where;
                const auto chunks = ParsePngChunks(written.bytes, 0);
                ASSERT_EQ(ChunkTypes(chunks), std::vector<std::string>{"IDAT"}) << where;
                EXPECT_EQ(chunks.size(), (c.height + c.bandRows - 1) / c.bandRows) << where;
                for (const PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcMatches) << where;
                const auto stream = JoinedImageData(chunks);
                ASSERT_GE(stream.size(), 2u);
                EXPECT_EQ(stream[0], 0x78) << where;
                EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0) << where;
                EXPECT_TRUE(Uncompressed(stream, filtered.size()) == filtered) << where;
                if (threads == 1) {
                    oneThread = written.bytes;
                    const fs::path file = dir.File("bands.png");
                    WriteBytes(file, FileAround(picture, written.bytes));
                    const auto png = ReadRawPng(file.string());
                    ASSERT_TRUE(png.has_value()) << where;
                    EXPECT_TRUE(RowsJoined(*png) == picture.pixels) << where;
                    EXPECT_TRUE(PngcheckAccepts(file)) << where;
                } else {
                    EXPECT_TRUE(written.bytes == oneThread) << where;
                }
            }
        }
    }
}

// A raw deflate stream that ends with a final block, made by `deflater` (zlib or libdeflate
// at `level`) from `data`.
std::vector<uint8_t> FinishedStream(const std::vector<uint8_t>& data, Deflater deflater, int level,
                                    int strategy) {
    std::vector<uint8_t> out(data.size() + 1024);
    size_t size = 0;
    if (deflater == Deflater::kLibdeflate) {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
        size = libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(),
                                           out.size());
        libdeflate_free_compressor(compressor);
    } else {
        z_stream stream{};
        deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy);
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) == Z_STREAM_END) size = stream.total_out;
        deflateEnd(&stream);
    }
    out.resize(size);
    return out;
}

// Raw inflation of a whole stream; empty unless it ends exactly where the bytes do.
std::optional<std::vector<uint8_t>> RawInflated(const std::vector<uint8_t>& stream) {
    z_stream inflating{};
    inflateInit2(&inflating, -15);
    inflating.next_in = const_cast<Bytef*>(stream.data());
    inflating.avail_in = static_cast<uInt>(stream.size());
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    int result = Z_OK;
    while (result == Z_OK) {
        inflating.next_out = chunk.data();
        inflating.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&inflating, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), inflating.next_out);
    }
    const bool whole = result == Z_STREAM_END && inflating.avail_in == 0;
    inflateEnd(&inflating);
    if (!whole) return std::nullopt;
    return out;
}

// A finished stream, continued, followed by another stream inflates to both streams' bytes,
// whatever the bit its last block ended on (stored, fixed and dynamic blocks from zlib and
// libdeflate on inputs of many lengths); and the empty block goes in its own byte or in the
// last one's spare bits, as they allow. Anything but exactly one complete stream is refused.
TEST(PngDeflateContinuation, FinishedStreamsContinueOnAnyBit) {
    const struct {
        Deflater deflater;
        int level;
        int strategy;
    } makers[] = {
        {Deflater::kZlib, 0, Z_DEFAULT_STRATEGY},
        {Deflater::kZlib, 6, Z_FIXED},
        {Deflater::kZlib, 6, Z_DEFAULT_STRATEGY},
        {Deflater::kLibdeflate, 1, 0},
        {Deflater::kLibdeflate, 5, 0},
        {Deflater::kLibdeflate, 12, 0},
    };
    std::mt19937 random(3);
    const std::vector<uint8_t> tail = {'t', 'a', 'i', 'l', 't', 'a', 'i', 'l'};
    const auto tailStream = FinishedStream(tail, Deflater::kZlib, 6, Z_DEFAULT_STRATEGY);
    std::vector<int> added;
    for (const auto& maker : makers) {
        for (size_t length = 0; length < 300; length += 1 + length / 8) {
            std::vector<uint8_t> data(length);
            for (size_t i = 0; i < length; ++i)
                data[i] = static_cast<uint8_t>(i % 7 == 0 ? random() : i / 3);
            std::vector<uint8_t> stream =
                FinishedStream(data, maker.deflater, maker.level, maker.strategy);
            ASSERT_FALSE(stream.empty());
            const std::string where =
                std::to_string(length) + " bytes by " +
                (maker.deflater == Deflater::kZlib ? "zlib " : "libdeflate ") +
                std::to_string(maker.level);
            const size_t size = stream.size();
            stream.resize(size + 5);
            const auto continued = ContinueStream(stream.data(), size);
            ASSERT_TRUE(continued.has_value()) << where;
            added.push_back(static_cast<int>(*continued - size));
            stream.resize(*continued);
            stream.insert(stream.end(), tailStream.begin(), tailStream.end());
            auto expected = data;
            expected.insert(expected.end(), tail.begin(), tail.end());
            EXPECT_EQ(RawInflated(stream), std::optional(expected)) << where;
        }
    }
    EXPECT_NE(std::find(added.begin(), added.end(), 4), added.end());
    EXPECT_NE(std::find(added.begin(), added.end(), 5), added.end());

    std::vector<uint8_t> stream =
        FinishedStream(std::vector<uint8_t>(500, 9), Deflater::kZlib, 6, Z_DEFAULT_STRATEGY);
    const size_t size = stream.size();
    stream.resize(size + 6, 0);
    EXPECT_FALSE(ContinueStream(stream.data(), size - 1).has_value()) << "cut short";
    EXPECT_FALSE(ContinueStream(stream.data(), size + 1).has_value()) << "a byte after it";
    std::vector<uint8_t> garbage(64, 0xff);
    EXPECT_FALSE(ContinueStream(garbage.data(), 59).has_value()) << "no deflate data";
}

struct ProgressLog {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<unsigned> rows;
    size_t stopAt = 0;  // the report that asks to stop; 0: none
    bool offTheCaller = false;

    RowProgress Progress() {
        return {[](void* context, unsigned done) {
                    auto* log = static_cast<ProgressLog*>(context);
                    if (std::this_thread::get_id() != log->caller) log->offTheCaller = true;
                    log->rows.push_back(done);
                    return log->stopAt == 0 || log->rows.size() < log->stopAt;
                },
                this};
    }
};

// Rows written are reported from the calling thread only, band by band up to the height; a
// report that asks to stop ends the writing at once with IMG_ERR_CANCELLED, nothing reported
// after it, and the other threads joined.
TEST(PngBandedImageData, ReportsFromTheCallerAndStopsWhenAsked) {
    const Picture picture = MakePicture(64, 200, false, Content::kNoise);
    for (const size_t stopAt : {size_t{0}, size_t{1}, size_t{5}}) {
        ProgressLog log;
        log.stopAt = stopAt;
        const Written written = WriteToMemory([&](std::FILE* stream) {
            return WriteImageDataInBands(stream, picture.Rows(), {UsualDeflate(picture.Rows())},
                                         log.Progress(), {4, 3});
        });
        EXPECT_FALSE(log.offTheCaller);
        if (stopAt == 0) {
            EXPECT_EQ(written.code, IMG_ERR_NONE);
            ASSERT_EQ(log.rows.size(), 67u);
            for (size_t i = 0; i < log.rows.size(); ++i)
                EXPECT_EQ(log.rows[i], std::min(200u, static_cast<unsigned>(i + 1) * 3));
        } else {
            EXPECT_EQ(written.code, IMG_ERR_CANCELLED) << stopAt;
            EXPECT_EQ(log.rows.size(), stopAt);
        }
    }
}

// ---- The choice of setting ----------------------------------------------------------------------

// The faster settings are taken where their samples allow, the first that does: run-length
// matching for an RGB photograph, zlib's level 2 for palette indices that it deflates nearly as
// well, libdeflate for a dithered palette picture; drawings keep the usual setting, and so does
// a picture too short to sample.
TEST(PngDeflateChoice, TakesTheFirstFasterSettingItsSamplesAllow) {
    const struct {
        unsigned width;
        unsigned height;
        bool indexed;
        Content content;
        DeflateSetting expected;
    } cases[] = {
        {1200, 1000, false, Content::kShading, {6, Z_RLE}},
        {1200, 1000, false, Content::kDrawing, {6, Z_FILTERED}},
        {70000, 15, false, Content::kShading, {6, Z_FILTERED}},
        {1200, 1000, true, Content::kDrawing, {6, Z_DEFAULT_STRATEGY}},
        {1200, 1000, true, Content::kShading, {2, Z_DEFAULT_STRATEGY}},
        {2048, 512, true, Content::kDithered, {5, Z_DEFAULT_STRATEGY, Deflater::kLibdeflate}},
    };
    for (const auto& c : cases) {
        const Picture picture = MakePicture(c.width, c.height, c.indexed, c.content);
        const DeflatePlan plan = ChooseDeflate(picture.Rows());
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.indexed ? " palette " : " RGB ") + ContentName(c.content);
        EXPECT_EQ(plan.setting.level, c.expected.level) << where;
        EXPECT_EQ(plan.setting.strategy, c.expected.strategy) << where;
        EXPECT_EQ(plan.setting.deflater, c.expected.deflater) << where;
        if (c.height < 16) {
            EXPECT_EQ(plan.expectedRatio, 0.0) << where;
        } else {
            EXPECT_TRUE(plan.expectedRatio > 0 && plan.expectedRatio < 1.01) << where;
        }
    }
}

// ---- Whole files through the library --------------------------------------------------------

std::vector<ImgPaletteEntry> Palette200() {
    std::vector<ImgPaletteEntry> palette(200);
    for (int i = 0; i < 200; ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(199 - i),
                      static_cast<uint8_t>(i * 5), 0};
    }
    return palette;
}

// A small TIFF-structured block: the header and one empty directory, and a few bytes more.
const std::vector<uint8_t> kExif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 'x', 'y'};

int WriteFile(const fs::path& file, const Picture& picture, bool withExif) {
    const ImgPictureInfo info{kExif.data(), kExif.size()};
    const ImgPictureInfo* given = withExif ? &info : nullptr;
    if (picture.indexed) {
        const auto palette = Palette200();
        return ImgWritePng8WithInfo(file.string().c_str(), picture.pixels.data(), picture.width,
                                    picture.height, 200, palette.data(), given);
    }
    return ImgWritePng24WithInfo(file.string().c_str(), picture.pixels.data(), picture.width,
                                 picture.height, given);
}

// The rows per band the writer takes for `picture`.
unsigned DefaultBandRows(const Picture& picture) {
    return BandRows(picture.Rows(), ChooseDeflate(picture.Rows()).expectedRatio);
}

// Files of a megapixel and more read back by libpng to exactly the pixels written, with the
// palette given, the chunks in the usual order (eXIf once, before the image data, as given),
// every CRC right, and pngcheck content.
TEST(PngBandedFiles, ReadBackExactlyWithTheUsualChunks) {
    struct FileCase {
        unsigned width;
        unsigned height;
        bool indexed;
        Content content;
        bool withExif;
    };
    std::vector<FileCase> cases = {
        {1024, 1024, false, Content::kNoise, false},  // exactly a megapixel
        // Narrow: one pixel wide would take more rows than libpng writes (a million).
        {2, 1u << 19, false, Content::kDrawing, true},
        {1531, 687, false, Content::kFlat, true},    // odd width
        {70000, 16, false, Content::kNoise, false},  // a band per row
        {70000, 15, true, Content::kDrawing, true},  // too short to sample
        {2049, 512, true, Content::kDrawing, false},
        {1023, 1027, true, Content::kNoise, true},
        {2048, 512, true, Content::kDithered, true},  // libdeflate's
    };
    // Heights on, one short of and one past a band's end.
    const unsigned bandRows = DefaultBandRows(MakePicture(1531, 1000, false, Content::kNoise));
    const unsigned bandEnd = (1000 / bandRows) * bandRows;
    ASSERT_GT(bandEnd - 1, (1u << 20) / 1531);
    for (const unsigned height : {bandEnd - 1, bandEnd, bandEnd + 1})
        cases.push_back({1531, height, false, Content::kNoise, height == bandEnd});

    ScratchDir dir;
    for (const FileCase& c : cases) {
        const Picture picture = MakePicture(c.width, c.height, c.indexed, c.content);
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.indexed ? " palette " : " RGB ") + ContentName(c.content) +
                                  (c.withExif ? " with EXIF" : "");
        if (c.width == 1531 && c.content == Content::kNoise) {
            EXPECT_EQ(DefaultBandRows(picture), bandRows) << where;
        }
        const fs::path file = dir.File("large.png");
        ASSERT_EQ(WriteFile(file, picture, c.withExif), 1) << where << ": " << ImgGetLastError();
        const auto png = ReadRawPng(file.string());
        ASSERT_TRUE(png.has_value()) << where;
        EXPECT_EQ(png->width, c.width);
        EXPECT_EQ(png->height, c.height);
        EXPECT_EQ(png->colourType, c.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(png->palette.size(), c.indexed ? 200u : 0u) << where;
        EXPECT_TRUE(RowsJoined(*png) == picture.pixels) << where;

        const auto chunks = ParsePngChunks(FileBytes(file));
        for (const PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcMatches) << where << chunk.type;
        std::vector<std::string> expected = {"IHDR", "sRGB"};
        if (c.indexed) expected.emplace_back("PLTE");
        if (c.withExif) expected.emplace_back("eXIf");
        expected.insert(expected.end(), {"IDAT", "IEND"});
        EXPECT_EQ(ChunkTypes(chunks), expected) << where;
        for (const PngChunk& chunk : chunks) {
            if (chunk.type == "eXIf") {
                EXPECT_EQ(chunk.data, kExif) << where;
            }
        }
        EXPECT_TRUE(PngcheckAccepts(file)) << where;
    }
}

// Cancelling keeps the old file and leaves nothing beside it, for both kinds of picture.
TEST(PngBandedFiles, CancelledWriteKeepsTheOldFile) {
    for (const bool indexed : {false, true}) {
        const Picture picture = MakePicture(1024, 1100, indexed, Content::kNoise);
        ExpectCancelledWriteKeepsOldFile(
            [&](const char* file) { return WriteFile(file, picture, false); });
    }
}

// ---- Streams that fail -------------------------------------------------------------------------

// A stdio stream that takes `budget` bytes and then refuses to write, as a full disk does.
struct FailingSink {
    size_t budget = 0;

    static ssize_t Write(void* cookie, const char* /*bytes*/, size_t size) {
        auto* sink = static_cast<FailingSink*>(cookie);
        const size_t taken = std::min(size, sink->budget);
        sink->budget -= taken;
        if (taken == 0) errno = ENOSPC;
        return static_cast<ssize_t>(taken);
    }

    std::FILE* Open() {
        cookie_io_functions_t functions{};
        functions.write = Write;
        return fopencookie(this, "w", functions);
    }
};

// A write that fails anywhere (in the chunks libpng writes, in the image data, in IEND), to a
// buffered stream or not, ends with IMG_ERR_FILE_WRITE; a budget of the whole file is enough.
TEST(PngBandedFiles, FailingStreamGivesTheWriteError) {
    const Picture picture = MakePicture(1024, 1024, false, Content::kNoise);
    PngPixelsToWrite image;
    image.pixels = picture.pixels.data();
    image.width = picture.width;
    image.height = picture.height;
    const Written whole =
        WriteToMemory([&](std::FILE* stream) { return EncodePng(stream, image, {}); });
    ASSERT_EQ(whole.code, IMG_ERR_NONE);
    const size_t size = whole.bytes.size();
    for (const bool buffered : {true, false}) {
        for (const size_t budget : {size_t{0}, size_t{20}, size_t{60}, size / 2, size - 5, size}) {
            FailingSink sink{budget};
            std::FILE* stream = sink.Open();
            ASSERT_NE(stream, nullptr);
            if (!buffered) std::setvbuf(stream, nullptr, _IONBF, 0);
            const int code = EncodePng(stream, image, {});
            std::fclose(stream);
            EXPECT_EQ(code, budget == size ? IMG_ERR_NONE : IMG_ERR_FILE_WRITE)
                << (buffered ? "buffered" : "unbuffered") << ", " << budget << " of " << size;
        }
    }
}

// A full disk under the library's own writer gives the write error and keeps the device.
TEST(PngBandedFiles, FullDiskGivesTheWriteError) {
    ScratchDir dir;
    const fs::path full = test_support::MakeFullDevice(dir.path());
    if (full.empty()) GTEST_SKIP() << "cannot create a device node here";
    const Picture picture = MakePicture(1024, 1024, true, Content::kNoise);
    EXPECT_EQ(WriteFile(full, picture, false), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_FILE_WRITE);
    EXPECT_EQ(dir.Entries().size(), 1u);
}

}  // namespace
