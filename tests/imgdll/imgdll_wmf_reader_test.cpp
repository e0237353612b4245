// ImgReadWmf over the corpus (size within the maximum, aspect, background and drawing visible,
// golden outcomes) and over hand-made metafiles for fill rules, the object table, saved states,
// bitmaps, text and hostile record streams.
#include "own_codec_support.h"
#include "wmf/wmf_file.h"
#include "wmf/wmf_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

namespace {

using namespace own_codec_test;

// Renders metafiles and inspects the pixels, by two routes: ImgReadWmf on corpus files, and
// RenderWmf directly on bytes that WmfBuilder assembles in memory. The helpers of both routes
// paint over this background, so a pixel still equal to it counts as not drawn. Corpus outcomes
// are compared with a golden table, while the hand-made files use frames and scales simple enough
// to work out the expected pixels by hand. CountBackground and kBack repeat this colour's
// components and have to change together with it.
constexpr ImgColorRef kBackground = IMG_RGB(250, 240, 230);

Picture ReadWmf(const std::filesystem::path& path, unsigned maxW, unsigned maxH, int& error) {
    unsigned width = 0, height = 0;
    ImgHandle handle = ImgReadWmf(path.string().c_str(), &width, &height, maxW, maxH, kBackground);
    // Read before TakePicture so that nothing done there can replace the reader's code.
    error = ImgGetLastError();
    return TakePicture(handle, width, height);
}

// Counts exact matches only, so a pixel that mixes drawing and background is not counted. The loop
// bound keeps an empty picture at zero.
size_t CountBackground(const Picture& p) {
    size_t count = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        count += p.rgb[i] == 250 && p.rgb[i + 1] == 240 && p.rgb[i + 2] == 230;
    }
    return count;
}

// The placeable header's frame size, or nothing for a plain metafile.
std::optional<std::pair<double, double>> PlaceableFrame(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Zero-filled, so a file that is missing or too short for the signature fails the test below
    // and counts as plain.
    std::array<uint8_t, 14> h{};
    in.read(reinterpret_cast<char*>(h.data()), h.size());
    if (h[0] != 0xD7 || h[1] != 0xCD || h[2] != 0xC6 || h[3] != 0x9A) return std::nullopt;
    // Little-endian and signed: the cast turns bytes CE FF into -50 rather than 65486.
    auto s16 = [&](size_t at) { return double(int16_t(h[at] | (h[at + 1] << 8))); };
    // Left, top, right and bottom sit at offsets 6, 8, 10 and 12. The absolute value accepts
    // frames whose axes run backwards.
    return std::pair{std::abs(s16(10) - s16(6)), std::abs(s16(12) - s16(8))};
}

// The golden table records "ok WxH" at 300x300 and whether the background shows ("open") or the
// drawing paints its whole frame itself ("covered": then the background colour must not
// matter at all).
TEST(WmfCorpus, EveryFileRendersWithinTheMaximumKeepingItsAspect) {
    codec_test::ExpectCorpusMatchesGolden({
        .prefix = "wmf/",
        .golden = "wmf_corpus.txt",
        .header =
            "# ImgReadWmf's outcome for every corpus metafile at a 300x300 maximum: \"ok WxH\" and whether the\n"
            "# background colour shows (\"open\") or the drawing paints its whole frame (\"covered\").\n"
            "# All corpus metafiles are valid and render. libwmf/text.wmf (plain, no window records) takes\n"
            "# its frame from the box around its text.\n"
            "# Columns: expect (MANIFEST.tsv), outcome, file. Regenerate with KELVANE_UPDATE_GOLDEN=1\n"
            "# and review the diff.\n",
        .read =
            [](const std::filesystem::path& file) {
                unsigned width = 0, height = 0;
                ImgHandle handle =
                    ImgReadWmf(file.string().c_str(), &width, &height, 300, 300, kBackground);
                return codec_test::Take(handle, width, height);
            },
        .outcome =
            [](const ManifestRow&, const codec_test::Decoded& decoded) {
                // A single background pixel is enough for "open".
                const bool open = CountBackground(AsPicture(decoded)) > 0;
                return codec_test::Outcome(decoded) + (open ? " open" : " covered");
            },
        .checkFile =
            [](const ManifestRow& row, const codec_test::Decoded& at300) {
                // A square, a wide and a tall maximum, so that either side can be the limiting
                // one. The width 300 also marks the pass that reuses the decoding already made, so
                // no other entry may have that width.
                for (const auto& [maxW, maxH] : {std::pair{300u, 300u}, {160u, 90u}, {90u, 400u}}) {
                    int error = at300.code;
                    const Picture p = maxW == 300
                                          ? AsPicture(at300)
                                          : ReadWmf(CorpusDir() / row.path, maxW, maxH, error);
                    // ASSERT inside a lambda leaves only the lambda, so this ends the checks of
                    // one file and not the whole corpus run.
                    ASSERT_FALSE(p.rgb.empty()) << row.path << " code " << error;
                    EXPECT_LE(p.width, maxW) << row.path;
                    EXPECT_LE(p.height, maxH) << row.path;
                    // As large as fits: one side reaches its maximum.
                    EXPECT_TRUE(p.width == maxW || p.height == maxH) << row.path;
                    if (const auto frame = PlaceableFrame(CorpusDir() / row.path)) {
                        // The smaller ratio wins: a 1000x500 frame at 160x90 gives min(0.16, 0.18)
                        // = 0.16 and so 160x80. The tolerance of one pixel below allows for
                        // rounding.
                        const double scale = std::min(maxW / frame->first, maxH / frame->second);
                        EXPECT_NEAR(frame->first * scale, p.width, 1.0) << row.path;
                        EXPECT_NEAR(frame->second * scale, p.height, 1.0) << row.path;
                    }
                    if (maxW != 300) continue;

                    const size_t background = CountBackground(p);
                    EXPECT_LT(background, size_t{p.width} * p.height)
                        << row.path << ": nothing drawn";
                    // A covered drawing is rendered again over a different colour. This catches
                    // background blended into a pixel, which the exact count cannot see.
                    if (background == 0) {
                        unsigned w = 0, h = 0;
                        const std::string path = (CorpusDir() / row.path).string();
                        // Takes the size from `p`, not from `w` and `h`: argument evaluation order
                        // is unspecified, so those could be read before ImgReadWmf has set them.
                        // The maximum is the same, so the size should be too.
                        const Picture other = TakePicture(
                            ImgReadWmf(path.c_str(), &w, &h, maxW, maxH, IMG_RGB(1, 2, 3)), p.width,
                            p.height);
                        EXPECT_EQ(p.rgb, other.rgb) << row.path << ": the background shows through";
                    }
                }
            },
    });
}

TEST(WmfCorpus, OneShapeFilesShowTheirShape) {
    SKIP_WITHOUT_CORPUS();
    int error = 0;
    // rect.wmf: an orange filled rectangle in the middle of its frame.
    const Picture rect = ReadWmf(CorpusDir() / "wmf/wmfjs/drawing/rect.wmf", 200, 200, error);
    ASSERT_FALSE(rect.rgb.empty());
    const uint8_t* centre = rect.At(100, 100);
    EXPECT_GT(centre[0], 200);
    // The blue check is what tells the shape from the background, whose red of 250 would pass the
    // line above but whose blue is 230.
    EXPECT_LT(centre[2], 100);
    // polygon.wmf: a dark triangle standing on its base.
    const Picture tri = ReadWmf(CorpusDir() / "wmf/wmfjs/drawing/polygon.wmf", 200, 200, error);
    ASSERT_FALSE(tri.rgb.empty());
    EXPECT_LT(tri.At(100, 180)[0], 100);  // inside, near the base
    EXPECT_EQ(250, tri.At(10, 10)[0]);    // outside, top left
    // text.wmf, a plain metafile without a window: its lines of text are drawn.
    const Picture text = ReadWmf(CorpusDir() / "wmf/libwmf/text.wmf", 300, 300, error);
    ASSERT_FALSE(text.rgb.empty());
    EXPECT_GT(size_t{text.width} * text.height - CountBackground(text), 1000u);
}

// ---- Hand-made metafiles ---------------------------------------------------------------------

class WmfBuilder {
public:
    // A placeable metafile whose frame is (0, 0)-(width, height).
    WmfBuilder(int16_t width, int16_t height)
        : m_placeable(true), m_width(width), m_height(height) {}
    // Leaves m_placeable false, so Bytes() writes no frame and the renderer has to derive one from
    // the records.
    WmfBuilder() = default;  // plain

    // Appends one record: its size in words, low half first, then the function and the parameters.
    // The size includes the three header words, so a rectangle with four parameters has size 7.
    // Negative values wrap to two's complement, -50 becoming 0xFFCE. Parameters go in file order,
    // which for many records is the reverse of the drawing call's.
    WmfBuilder& Record(uint16_t function, std::initializer_list<int> words) {
        m_records.push_back(uint16_t(3 + words.size()));
        m_records.push_back(0);
        m_records.push_back(function);
        for (int w : words) m_records.push_back(static_cast<uint16_t>(w));
        return *this;
    }
    // Appends words unchecked, for records whose length is only known at run time and for sizes
    // that are wrong on purpose.
    WmfBuilder& Words(const std::vector<uint16_t>& raw) {
        m_records.insert(m_records.end(), raw.begin(), raw.end());
        return *this;
    }
    WmfBuilder& Objects(uint16_t count) {
        m_objects = count;
        return *this;
    }
    // Works on copies, so the builder is unchanged and can be extended or serialised again.
    std::vector<uint8_t> Bytes(bool end = true) const {
        std::vector<uint16_t> words;
        if (m_placeable) {
            // Signature with its low word first, a zero handle, the frame, 1000 units per inch,
            // two reserved words and the checksum. The checksum stays 0 instead of being computed,
            // so the tests that expect success depend on the renderer accepting that.
            words = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(m_width), uint16_t(m_height), 1000, 0, 0, 0};
        }
        std::vector<uint16_t> body = m_records;
        if (end) body.insert(body.end(), {3, 0, 0});
        // Counted in words, with the 9-word header and the end record but without the placeable
        // header. A null pen, a brush, their two selections and one rectangle take 30 words, so
        // the total is 30 + 3 + 9 = 42.
        const uint32_t total = uint32_t(9 + body.size());
        words.insert(words.end(),
                     {1, 9, 0x0300, uint16_t(total), uint16_t(total >> 16), m_objects, 0, 0, 0});
        words.insert(words.end(), body.begin(), body.end());
        std::vector<uint8_t> bytes;
        // Low byte first, whatever the byte order of the machine running the test.
        for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
        return bytes;
    }

private:
    bool m_placeable = false;
    int16_t m_width = 0, m_height = 0;
    // The object count announced in the header; the drawings here occupy at most three slots.
    uint16_t m_objects = 8;
    std::vector<uint16_t> m_records;
};

// Function numbers as they stand in the third word of a record.
enum : uint16_t {
    kCreatePen = 0x02FA,
    kCreateBrush = 0x02FC,
    kSelect = 0x012D,
    kDelete = 0x01F0,
    kRectangle = 0x041B,
    kPolyPolygon = 0x0538,
    kFillMode = 0x0106,
    kSaveDc = 0x001E,
    kRestoreDc = 0x0127,
    kStretchDib = 0x0F43,
    kTextOut = 0x0521,
    kSetTextColor = 0x0209,
    kSetBkMode = 0x0102,
    kSetWindowExt = 0x020C,
    kSetWindowOrg = 0x020B,
    kPolygon = 0x0324
};

// Null pen (slot 0) and a solid brush of the colour (slot 1), both selected.
WmfBuilder& NullPenAndBrush(WmfBuilder& b, uint8_t r, uint8_t g, uint8_t blue) {
    // Style 5 is the null pen. Create records name no slot: each object takes the lowest free one,
    // so this helper must run before any other create record, or the selections of 0 and 1 pick
    // the wrong objects.
    b.Record(kCreatePen, {5, 0, 0, 0, 0}).Record(kSelect, {0});
    // The colour spans two words, red in the low byte of the first, green above it and blue in the
    // second: (255, 0, 0) becomes 0x00FF, 0.
    b.Record(kCreateBrush, {0, r | (g << 8), blue, 0}).Record(kSelect, {1});
    return b;
}

// Skips the file layer, so `error` is the renderer's return value and not the library's last
// error.
Picture Render(const std::vector<uint8_t>& bytes, unsigned maxW, unsigned maxH, int& error) {
    imgdll::RgbImage image;
    error = imgdll::wmf::RenderWmf(bytes, maxW, maxH, kBackground, image, false);
    return PictureOf(image, error);
}
const Pixel kBack{250, 240, 230};

// The scale is min(100/1000, 100/500) = 0.1, giving 100x50. The rectangle (250, 100)-(500, 400)
// lands on x 25 to 50 and y 10 to 40, so (49, 39) is its last pixel and the three background
// probes lie left of, right of and above it.
TEST(WmfRenderer, RectangleFillsItsAreaAtTheFittedScale) {
    WmfBuilder b(1000, 500);
    NullPenAndBrush(b, 255, 0, 0).Record(kRectangle, {400, 500, 100, 250});  // b, r, t, l
    int error = 0;
    const Picture p = Render(b.Bytes(), 100, 100, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ(100u, p.width);
    EXPECT_EQ(50u, p.height);
    EXPECT_EQ((Pixel{255, 0, 0}), At(p, 30, 20));  // (300, 200) logical
    EXPECT_EQ((Pixel{255, 0, 0}), At(p, 49, 39));
    EXPECT_EQ(kBack, At(p, 20, 20));
    EXPECT_EQ(kBack, At(p, 51, 20));
    EXPECT_EQ(kBack, At(p, 30, 5));
}

// Mode 1 is even-odd, mode 2 winding. From the centre a ray crosses both outlines: two crossings
// are even, so the square stays open, while two turns in the same direction add up to 2, which is
// not zero, so it fills. The record lists the polygon count, the points in each, then the points
// as x, y.
TEST(WmfRenderer, EvenOddLeavesTheInnerSquareOpenAndWindingFillsIt) {
    for (const int mode : {1, 2}) {
        WmfBuilder b(100, 100);
        NullPenAndBrush(b, 0, 0, 255).Record(kFillMode, {mode});
        // Two squares turning the same way: (10,10)-(90,90) and (30,30)-(70,70).
        b.Record(kPolyPolygon,
                 {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
        int error = 0;
        const Picture p = Render(b.Bytes(), 100, 100, error);
        ASSERT_EQ(IMG_ERR_NONE, error);
        EXPECT_EQ((Pixel{0, 0, 255}), At(p, 20, 50));
        const Pixel inner = mode == 1 ? kBack : Pixel{0, 0, 255};
        EXPECT_EQ(inner, At(p, 50, 50)) << "mode " << mode;
    }
}

TEST(WmfRenderer, ObjectTableReusesFreedSlotsAndRestoreDcRestoresTheBrush) {
    WmfBuilder b(100, 100);
    NullPenAndBrush(b, 255, 0, 0);              // pen 0, red brush 1
    // The low byte is red, so 0x00FF makes a second red brush.
    b.Record(kCreateBrush, {0, 0x00FF, 0, 0});  // slot 2: green... red 255
    b.Record(kDelete, {1});                     // frees slot 1
    // Lands in slot 1 only if the deleted slot is reused; in a new slot 3, the selection of 1
    // below would not find green.
    b.Record(kCreateBrush, {0, 0xFF00, 0, 0});  // slot 1: green
    b.Record(kSelect, {1});
    b.Record(kSaveDc, {});
    b.Record(kSelect, {2});                    // red
    b.Record(kRectangle, {50, 50, 0, 0});      // top left red
    // A negative number counts back from the newest saved state, so -1 undoes the latest SaveDc
    // and with it the selection of brush 2.
    b.Record(kRestoreDc, {-1});                // back to green
    b.Record(kRectangle, {100, 100, 50, 50});  // bottom right green
    int error = 0;
    const Picture p = Render(b.Bytes(), 100, 100, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ((Pixel{255, 0, 0}), At(p, 25, 25));
    EXPECT_EQ((Pixel{0, 255, 0}), At(p, 75, 75));
    // Neither rectangle reaches the top right quarter.
    EXPECT_EQ(kBack, At(p, 75, 25));
}

TEST(WmfRenderer, PenOutlinesAreScaledAndNullBrushLeavesTheInside) {
    WmfBuilder b(100, 100);
    b.Record(kCreatePen, {0, 10, 0, 0, 0}).Record(kSelect, {0});  // black, 10 units wide
    b.Record(kCreateBrush, {1, 0, 0, 0}).Record(kSelect, {1});    // null brush
    b.Record(kRectangle, {80, 80, 20, 20});
    int error = 0;
    const Picture p = Render(b.Bytes(), 200, 200, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    // The outline is 20 pixels wide at this scale, centred on x = 40.
    EXPECT_EQ((Pixel{0, 0, 0}), At(p, 32, 100));
    // The outline covers x 30 to 50. The probes at 32 and 48 lie two pixels inside its edges, and
    // the one at 28 lies two pixels outside.
    EXPECT_EQ((Pixel{0, 0, 0}), At(p, 48, 100));
    EXPECT_EQ(kBack, At(p, 28, 100));
    EXPECT_EQ(kBack, At(p, 100, 100));
}

TEST(WmfRenderer, StretchDibDrawsTheBitmapScaled) {
    // A 2x2 24-bit bottom-up DIB: bottom row blue, white; top row red, green.
    const std::vector<uint16_t> dib = {
        40,     0,      2,      0, 2, 0, 1, 24, 0, 0,
        16,     0,      0,      0, 0, 0, 0, 0,  0, 0,  // BITMAPINFOHEADER
        0x00FF, 0xFF00, 0xFFFF, 0,                     // blue, white, pad
        0x0000, 0x00FF, 0x00FF, 0};                    // red, green, pad
    // The size is 3 header words, 11 parameters and 28 words of bitmap, 42 in all. The parameters
    // are the raster operation, the colour usage, then source and destination, each as height,
    // width, y, x. Each bitmap row has 6 bytes of pixels padded to 8.
    WmfBuilder b(100, 100);
    std::vector<uint16_t> words = {uint16_t(3 + 11 + dib.size()),
                                   0,
                                   kStretchDib,
                                   0x0020,
                                   0x00CC,  // SRCCOPY
                                   0,
                                   2,
                                   2,
                                   0,
                                   0,
                                   100,
                                   100,
                                   0,
                                   0};
    words.insert(words.end(), dib.begin(), dib.end());
    b.Words(words);
    int error = 0;
    const Picture p = Render(b.Bytes(), 100, 100, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    // Every source pixel becomes a 50x50 quarter. The probes sit at the quarters' centres, away
    // from the seams where scaling might mix neighbours.
    EXPECT_EQ((Pixel{255, 0, 0}), At(p, 25, 25));
    EXPECT_EQ((Pixel{0, 255, 0}), At(p, 75, 25));
    EXPECT_EQ((Pixel{0, 0, 255}), At(p, 25, 75));
    EXPECT_EQ((Pixel{255, 255, 255}), At(p, 75, 75));
}

TEST(WmfRenderer, TextIsDrawnInTheTextColour) {
    WmfBuilder b(200, 100);
    b.Record(0x02FB, {40, 0, 0, 0, 400, 0, 0, 0, 0}).Record(kSelect, {0});  // 40 units high
    // Background mode 1 is transparent, so no box is painted behind the letters.
    b.Record(kSetTextColor, {0x00FF, 0}).Record(kSetBkMode, {1});
    // TextOut "HI" at (10, 10).
    b.Record(kTextOut, {2, 'H' | ('I' << 8), 10, 10});
    int error = 0;
    const Picture p = Render(b.Bytes(), 200, 100, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    size_t red = 0;
    for (unsigned y = 0; y < p.height; ++y) {
        for (unsigned x = 0; x < p.width; ++x) {
            const Pixel c = At(p, x, y);
            // Only pure red is tested, so blended edge pixels are ignored. At scale 1 the 40-unit
            // text hangs from (10, 10), hence rows 10 to 49.
            if (c == Pixel{255, 0, 0}) {
                ++red;
                EXPECT_TRUE(x >= 10 && x < 60 && y >= 10 && y < 50) << x << "," << y;
            }
        }
    }
    // Without this a picture with no text would pass, since the check in the loop would never run.
    EXPECT_GT(red, 100u);
}

// The window runs from x 100 to 500 and y -50 to 50, so the scale is 200/400 = 0.5 and the picture
// 200x50. The rectangle's left edge at 300 maps to (300 - 100) * 0.5 = 100, between the probes at
// 90 and 110.
TEST(WmfRenderer, PlainMetafileTakesItsFrameFromTheWindow) {
    WmfBuilder b;
    b.Record(kSetWindowOrg, {-50, 100}).Record(kSetWindowExt, {100, 400});  // y, x
    NullPenAndBrush(b, 0, 0, 0).Record(kRectangle, {50, 500, -50, 300});    // right half
    int error = 0;
    const Picture p = Render(b.Bytes(), 200, 200, error);
    ASSERT_EQ(IMG_ERR_NONE, error);
    EXPECT_EQ(200u, p.width);
    EXPECT_EQ(50u, p.height);
    EXPECT_EQ(kBack, At(p, 90, 25));
    EXPECT_EQ((Pixel{0, 0, 0}), At(p, 110, 25));
}

TEST(WmfRenderer, MalformedAndHostileFilesFailCleanly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        unsigned maxW = 100;
        int code = IMG_ERR_FILE_READ;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not a metafile", std::vector<uint8_t>(64, 'x')});
    // A rectangle of 7 words that claims any size. With the end record, 10 words remain in the
    // file, so a claim of 12 is just too long. A claim of 0 would never move a reader forward, and
    // 0x7FFFFFFF words no longer fit a signed 32-bit number once doubled into bytes.
    auto sized = [](uint32_t words) {
        WmfBuilder b(100, 100);
        b.Words({uint16_t(words), uint16_t(words >> 16), kRectangle, 10, 10, 0, 0});
        return b.Bytes();
    };
    cases.push_back({"record size beyond the file", sized(0x7FFFFFFF)});
    cases.push_back({"record size just past the end", sized(12)});
    cases.push_back({"zero-size record", sized(0)});
    cases.push_back({"empty frame", WmfBuilder(0, 100).Bytes()});
    // Neither a placeable header nor any record supplies a frame here.
    cases.push_back({"plain without window or drawing", WmfBuilder().Bytes()});
    cases.push_back({"zero maximum", WmfBuilder(10, 10).Bytes(), 0, IMG_ERR_BAD_PARAM});
    {
        // More records than any real file holds.
        WmfBuilder b(100, 100);
        std::vector<uint16_t> many;
        many.reserve(3 * (imgdll::wmf::kMaxRecords + 1));
        // The `<=` makes one record more than the limit, before the end record is counted.
        for (size_t i = 0; i <= imgdll::wmf::kMaxRecords; ++i)
            many.insert(many.end(), {3, 0, kSaveDc});
        b.Words(many);
        cases.push_back({"too many records", b.Bytes()});
    }
    {
        // Hundreds of frame-filling polygons with thousands of edges each: over the work budget.
        WmfBuilder b(100, 100);
        NullPenAndBrush(b, 1, 2, 3);
        std::vector<uint16_t> polygon = {uint16_t(3 + 1 + 2 * 4000), 0, kPolygon, 4000};
        for (int i = 0; i < 4000; ++i) {
            const double a = 2 * 3.14159265 * i / 4000;
            // Goes through int16_t because the circle of radius 60 around (50, 50) reaches down to
            // -10, and converting a negative double straight to an unsigned type is undefined.
            polygon.push_back(uint16_t(int16_t(50 + 60 * std::cos(a))));
            polygon.push_back(uint16_t(int16_t(50 + 60 * std::sin(a))));
        }
        for (int n = 0; n < 300; ++n) b.Words(polygon);
        // With the height of 2000 used below, the square frame grows to 2000x2000 pixels, for 300
        // polygons of 4000 edges each.
        cases.push_back({"work beyond the budget", b.Bytes(), 2000});
    }
    for (const Case& c : cases) {
        int error = 0;
        const Picture p = Render(c.bytes, c.maxW, 2000, error);
        // A failure must deliver no pixels at all, not a partly drawn picture.
        EXPECT_TRUE(p.rgb.empty()) << c.what;
        EXPECT_EQ(c.code, error) << c.what;
    }
}

TEST(WmfReader, MissingFileFailsAndProgressCanCancel) {
    unsigned w = 0, h = 0;
    EXPECT_EQ(nullptr, ImgReadWmf("/nonexistent/none.wmf", &w, &h, 100, 100, 0));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());

    // Placed after the missing-file check, so that part runs without the corpus as well.
    SKIP_WITHOUT_CORPUS();
    // The answer changes halfway: with a total of 10 it is 1 while `done` is at most 4 and 0 from
    // 5 on.
    ImgSetProgressCallback([](unsigned done, unsigned total) { return done * 2 < total ? 1 : 0; });
    const std::string path = (CorpusDir() / "wmf/libwmf/sample.wmf").string();
    EXPECT_EQ(nullptr, ImgReadWmf(path.c_str(), &w, &h, 100, 100, 0));
    EXPECT_EQ(IMG_ERR_CANCELLED, ImgGetLastError());
    // The callback stays installed in the library after the read, so it is removed here to keep it
    // from acting on later tests. The checks above are EXPECTs, so a failure still reaches this
    // line.
    ImgSetProgressCallback(nullptr);
}

}  // namespace
