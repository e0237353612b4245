/*
 * Carries out metafile records one at a time on a Canvas. Play decodes a record and either changes
 * the drawing state, edits the object table or draws; drawing uses the state as it stands at that
 * moment, so records must arrive in file order. Coordinates stay logical until ToDevice maps the
 * current window onto the whole canvas. Create records fill slots of the table, and selecting a
 * slot copies its pen, brush or font height into the state. The clip belongs to the state as well
 * and is handed to the canvas before drawing, so saving and restoring the state covers it.
 */
#include "wmf/wmf_player.h"

#include "bmp/bmp_decoder.h"
#include "memory_handle.h"
#include "wmf/wmf_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace imgdll::wmf {
namespace {

// Record functions.
enum : uint16_t {
    kSaveDc = 0x001E,
    kRestoreDc = 0x0127,
    kSetBkColor = 0x0201,
    kSetBkMode = 0x0102,
    kSetPolyFillMode = 0x0106,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kOffsetWindowOrg = 0x020F,
    kScaleWindowExt = 0x0410,
    kMoveTo = 0x0214,
    kLineTo = 0x0213,
    kPolyline = 0x0325,
    kPolygon = 0x0324,
    kPolyPolygon = 0x0538,
    kRectangle = 0x041B,
    kRoundRect = 0x061C,
    kEllipse = 0x0418,
    kArc = 0x0817,
    kChord = 0x0830,
    kPie = 0x081A,
    kSetPixel = 0x041F,
    kPatBlt = 0x061D,
    kIntersectClipRect = 0x0416,
    kStretchDib = 0x0F43,
    kDibStretchBlt = 0x0B41,
    kDibBitBlt = 0x0940,
    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    kCreateFontIndirect = 0x02FB,
    kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9,
    kCreateRegion = 0x06FF,
    kDibCreatePatternBrush = 0x0142,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kTextOut = 0x0521,
    kExtTextOut = 0x0A32,
    kSetTextAlign = 0x012E
};

// Text alignment flags.
constexpr unsigned kAlignUpdateCp = 1, kAlignRight = 2, kAlignCentre = 6, kAlignBottom = 8,
                   kAlignBaseline = 24;
// Extended text options that put a rectangle into the record.
constexpr unsigned kTextOpaque = 2, kTextClipped = 4;
// The built-in font's cell: glyph rows plus one above and one below, glyph columns plus one;
// columns are narrower than rows so lines of text take about the width of a proportional face.
constexpr double kCellRows = kGlyphRows + 2, kCellColumns = kGlyphColumns + 1;
constexpr double kColumnWidth = 0.8;  // of a row's height
// In logical units, used while the state's font height is 0.
constexpr double kDefaultFontHeight = 12;

// Compared with the low four bits of the pen style only; see HasPen.
constexpr int kPenNull = 5;
constexpr int kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2;
// Further saves are ignored, which bounds the memory that a file full of save records can take.
constexpr size_t kMaxSavedStates = 4096;
// Raster operation codes as the records store them. The last three need no source picture and are
// handled in PatternBlit.
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086,
                   kSrcInvert = 0x00660046, kNotSrcCopy = 0x00330008, kBlackness = 0x00000042,
                   kWhiteness = 0x00FF0062, kDstInvert = 0x00550009;

// Red sits in the lowest byte and the top byte is ignored: 0x00204080 becomes red 0x80, green
// 0x40, blue 0x20.
Colour ColourRef(uint32_t value) {
    return Colour{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16)};
}

BlitOp OpFor(uint32_t rop) {
    switch (rop) {
        case kSrcAnd: return BlitOp::kAnd;
        case kSrcPaint: return BlitOp::kOr;
        case kSrcInvert: return BlitOp::kXor;
        case kNotSrcCopy: return BlitOp::kInvertSource;
        case kSrcCopy:
        default: return BlitOp::kCopy;  // other raster operations are drawn as a plain copy
    }
}

// Points x, y pairs starting at parameter word `first`, at most `count` and what the record holds.
Path ReadPoints(const Record& record, size_t first, size_t count) {
    Path points;
    // Tested first because the subtraction is unsigned. A record of 9 words that claims 1000
    // points from word 1 yields (9 - 1) / 2 = 4, which also keeps the reserve below small.
    const size_t available = record.words() > first ? (record.words() - first) / 2 : 0;
    count = std::min(count, available);
    points.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        points.push_back({double(record.S(first + 2 * i)), double(record.S(first + 2 * i + 1))});
    }
    return points;
}

// Points along an ellipse, both ends included. Angles are in radians and run counterclockwise on
// screen, because the sine is subtracted from a y that grows downwards. deviceRadius affects only
// how finely the curve is divided.
Path EllipsePoints(double cx, double cy, double rx, double ry, double from, double sweep,
                   double deviceRadius) {
    // Aims at pieces about two device pixels long: a full circle of radius 100 gets 314 steps for
    // a circumference of about 628.
    const int steps = std::clamp(static_cast<int>(deviceRadius * std::abs(sweep) / 2), 8, 2048);
    Path points;
    points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double a = from + sweep * i / steps;
        points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return points;
}

}  // namespace

// The window must have a width and height other than zero, since ToDevice divides by them. The
// object table gets its final size here.
WmfPlayer::WmfPlayer(Canvas& canvas, const LogicalRect& window, unsigned objectSlots)
    : m_canvas(canvas), m_objects(objectSlots) {
    m_state.windowX = window.left;
    m_state.windowY = window.top;
    m_state.windowWidth = window.right - window.left;
    m_state.windowHeight = window.bottom - window.top;
    m_state.clip = canvas.Bounds();
}

// With window origin 100, window width 200 and a canvas 400 pixels wide, x = 150 maps to 50 * 400
// / 200 = 100. A negative window extent mirrors that axis.
Point WmfPlayer::ToDevice(double x, double y) const {
    return {(x - m_state.windowX) * m_canvas.width() / m_state.windowWidth,
            (y - m_state.windowY) * m_canvas.height() / m_state.windowHeight};
}

Path WmfPlayer::ToDevice(const Path& logical) const {
    Path device;
    device.reserve(logical.size());
    for (const Point& p : logical) device.push_back(ToDevice(p.x, p.y));
    return device;
}

// Follows the horizontal scale only, and never drops below one pixel so that thin and zero-width
// pens stay visible.
double WmfPlayer::PenWidth() const {
    const double scale = std::abs(m_canvas.width() / m_state.windowWidth);
    return std::max(1.0, m_state.pen.width * scale);
}

// Other bits of the style are masked off, so a null pen is recognised whatever they hold.
bool WmfPlayer::HasPen() const { return (m_state.pen.style & 0x0F) != kPenNull; }

bool WmfPlayer::HasBrush() const { return m_state.brush.style != kBrushNull; }

// A pattern takes precedence over the brush's style. A hatch takes its background from the state
// at the time of drawing, not from when the brush was created.
Paint WmfPlayer::BrushPaint() const {
    Paint paint;
    paint.colour = m_state.brush.colour;
    if (m_state.brush.pattern) {
        paint.kind = Paint::Kind::kPattern;
        paint.pattern = m_state.brush.pattern;
    } else if (m_state.brush.style == kBrushHatched) {
        paint.kind = Paint::Kind::kHatch;
        paint.hatch = m_state.brush.hatch;
        paint.opaqueBackground = m_state.opaqueBackground;
        paint.background = m_state.background;
    }
    return paint;
}

// Later records refer to objects by slot number, so the choice of slot has to match the file's own
// counting. When the table is full the object is dropped.
void WmfPlayer::AddObject(GdiObject object) {
    // Each new object takes the lowest free slot of the table.
    for (GdiObject& slot : m_objects) {
        if (slot.kind == GdiObject::Kind::kFree) {
            slot = std::move(object);
            return;
        }
    }
}

// Copies the object, so deleting or replacing the slot later does not affect what is selected.
// Free slots and objects of kind kOther change nothing.
void WmfPlayer::Select(unsigned index) {
    if (index >= m_objects.size()) return;
    const GdiObject& object = m_objects[index];
    if (object.kind == GdiObject::Kind::kPen) m_state.pen = object.pen;
    if (object.kind == GdiObject::Kind::kBrush) m_state.brush = object.brush;
    if (object.kind == GdiObject::Kind::kFont) m_state.fontHeight = object.fontHeight;
}

// Draws one horizontal line of text. textAt and advancesAt are byte offsets into the parameters,
// and advancesAt 0 means that the record has no advances.
void WmfPlayer::Text(const Record& record, size_t textAt, size_t count, double x, double y,
                     size_t advancesAt) {
    if (!record.params.Has(textAt, count)) return;
    const auto text = record.params.Sub(textAt, count);
    // The advances are used only if the record holds one for each character; otherwise all of them
    // fall back to the built-in width.
    const bool hasAdvances = advancesAt != 0 && record.params.Has(advancesAt, 2 * count);
    // The horizontal scale keeps its sign, so a mirrored window makes the advances run to the
    // left. The vertical one drops it, which keeps the glyphs upright.
    const double scaleX = m_canvas.width() / m_state.windowWidth;
    const double scaleY = std::abs(m_canvas.height() / m_state.windowHeight);
    const unsigned align = m_state.textAlign;
    // With this flag the text starts at the current position and the record's own point is
    // ignored.
    if ((align & kAlignUpdateCp) != 0) {
        x = m_state.position.x;
        y = m_state.position.y;
    }
    const double font = m_state.fontHeight != 0 ? std::abs(m_state.fontHeight) : kDefaultFontHeight;
    // A font height of 18 at scale 1 gives 18 / 9 = 2 pixels per unit, and a default advance of 6
    // * 0.8 * 2 = 9.6 pixels.
    const double unit = font * scaleY / kCellRows;  // device pixels per font cell unit

    // Advances in device pixels, along the device x axis.
    std::vector<double> advances(count);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        advances[i] = hasAdvances ? record.params.S16(advancesAt + 2 * i) * scaleX
                                  : kCellColumns * kColumnWidth * unit;
        total += advances[i];
    }
    // Divided by the scale because the position is kept in logical units. This comes before any
    // early return, so text too small to draw still moves the position.
    if ((align & kAlignUpdateCp) != 0) m_state.position.x += total / scaleX;

    const Point origin = ToDevice(x, y);
    double left = origin.x;
    // Centre (6) contains the bit of right (2), so the full mask is compared and centre is tested
    // first. Baseline (24) and bottom (8) below work the same way.
    if ((align & kAlignCentre) == kAlignCentre) {
        left -= total / 2;
    } else if ((align & kAlignRight) != 0) {
        left -= total;
    }
    double top = origin.y;
    if ((align & kAlignBaseline) == kAlignBaseline) {
        // The cell's blank top row and the seven glyph rows lie above the baseline.
        top -= (kGlyphRows + 1) * unit;
    } else if ((align & kAlignBottom) != 0) {
        top -= kCellRows * unit;
    }
    m_canvas.SetClip(m_state.clip);
    // One box behind the whole line, painted before the glyphs and even when these are too small
    // to show.
    if (m_state.opaqueBackground) {
        const Point a{left, top}, b{left + total, top + kCellRows * unit};
        Paint paint;
        paint.colour = m_state.background;
        m_canvas.FillPaths({{a, {b.x, a.y}, b, {a.x, b.y}}}, FillRule::kEvenOdd, paint);
    }
    if (unit * kGlyphRows < 2) return;  // too small to show anything legible

    // Each set bit of a glyph becomes a small rectangle, already in device pixels, and the whole
    // line is filled in one call.
    std::vector<Path> cells;
    double penX = left;
    for (size_t i = 0; i < count; ++i) {
        const auto& rows = Glyph(text[i]);
        // Narrows glyphs that would not fit their advance: with unit = 2 and an advance of 3
        // pixels, a column is min(1.6, 3 / 6) = 0.5 wide.
        const double glyphUnit =
            std::min(unit * kColumnWidth, std::abs(advances[i]) / kCellColumns);
        for (int row = 0; row < kGlyphRows; ++row) {
            for (int column = 0; column < kGlyphColumns; ++column) {
                if ((rows[row] & (0x10 >> column)) == 0) continue;
                // Row + 1 leaves the blank row at the top of the cell.
                const double cx = penX + column * glyphUnit, cy = top + (row + 1) * unit;
                cells.push_back(
                    {{cx, cy}, {cx + glyphUnit, cy}, {cx + glyphUnit, cy + unit}, {cx, cy + unit}});
            }
        }
        penX += advances[i];
    }
    Paint paint;
    paint.colour = m_state.textColour;
    m_canvas.FillPaths(cells, FillRule::kWinding, paint);
}

void WmfPlayer::RestoreDc(int which) {
    // Negative: that many states back; positive: the state saved as number `which`.
    size_t pops = 0;
    if (which < 0) {
        pops = static_cast<size_t>(-which);
    } else if (which > 0 && static_cast<size_t>(which) <= m_saved.size()) {
        // With three states saved, 1 pops 3 - 1 + 1 = 3 and restores the oldest, while 3 pops only
        // the newest. A number above 3 pops nothing.
        pops = m_saved.size() - static_cast<size_t>(which) + 1;
    }
    // Going back further than the stack reaches restores the oldest state.
    pops = std::min(pops, m_saved.size());
    if (pops == 0) return;
    // The restored state and all those saved after it leave the stack, so it cannot be restored a
    // second time.
    m_state = m_saved[m_saved.size() - pops];
    m_saved.resize(m_saved.size() - pops);
}

// Common end of the line, polygon and curve records: maps the paths to the device, fills them,
// then strokes them so that the outline lies on top.
void WmfPlayer::Shape(const std::vector<Path>& logical, bool closed, bool filled) {
    m_canvas.SetClip(m_state.clip);
    std::vector<Path> device;
    device.reserve(logical.size());
    for (const Path& path : logical) {
        if (!path.empty()) device.push_back(ToDevice(path));
    }
    if (device.empty()) return;
    // All paths go into one fill, so that the fill rule can make holes where polygons overlap. The
    // outlines are stroked one by one.
    if (filled && HasBrush()) m_canvas.FillPaths(device, m_state.fillRule, BrushPaint());
    if (HasPen()) {
        for (const Path& path : device)
            m_canvas.Stroke(path, closed, PenWidth(), m_state.pen.colour);
    }
}

// Points of an arc in logical units. cx and cy receive the centre, which a pie needs for its
// corner. A bounding box without width or height yields no points, as the angles would divide by
// zero.
Path WmfPlayer::ArcPoints(const Record& record, double& cx, double& cy) const {
    const double yEnd = record.S(0), xEnd = record.S(1);
    const double yStart = record.S(2), xStart = record.S(3);
    const double bottom = record.S(4), right = record.S(5), top = record.S(6), left = record.S(7);
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
    const double rx = std::abs(right - left) / 2, ry = std::abs(bottom - top) / 2;
    if (rx == 0 || ry == 0) return {};
    // Counterclockwise (as seen with y downwards) from the start radial to the end radial.
    const double from = std::atan2(-(yStart - cy) / ry, (xStart - cx) / rx);
    double to = std::atan2(-(yEnd - cy) / ry, (xEnd - cx) / rx);
    // Keeps the sweep positive: from a quarter turn to angle 0 becomes three quarters of a turn.
    // Equal start and end angles give the full ellipse.
    if (to <= from) to += 2 * std::numbers::pi;
    const Point a = ToDevice(cx - rx, cy - ry), b = ToDevice(cx + rx, cy + ry);
    const double deviceRadius = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 2;
    return EllipsePoints(cx, cy, rx, ry, from, to - from, deviceRadius);
}

// Paints a rectangle without a source picture. Operations other than inversion, black and white
// paint the current brush.
void WmfPlayer::PatternBlit(int x, int y, int w, int h, uint32_t rop) {
    m_canvas.SetClip(m_state.clip);
    const Point a = ToDevice(x, y), b = ToDevice(double(x) + w, double(y) + h);
    if (rop == kDstInvert) {
        m_canvas.InvertRect(a.x, a.y, b.x, b.y);
        return;
    }
    Paint paint = BrushPaint();
    // Black and white do not depend on the brush, so they come before the check that skips a null
    // brush.
    if (rop == kBlackness || rop == kWhiteness) {
        paint = Paint{};
        paint.colour = rop == kBlackness ? Colour{0, 0, 0} : Colour{255, 255, 255};
    } else if (!HasBrush()) {
        return;
    }
    m_canvas.FillPaths({{a, {b.x, a.y}, b, {a.x, b.y}}}, FillRule::kEvenOdd, paint);
}

// Returns null for a pattern that cannot be used; the brush then keeps the plain colour it was
// given by Play.
std::shared_ptr<const RgbImage> WmfPlayer::PatternOf(std::span<const uint8_t> dib) {
    // Real patterns are a few pixels on a side. One larger than kPatternCanvases canvases is
    // shown as an unreadable one (grey); decoding is work of the budget, and only the part that
    // can show (the top left, as large as the canvas: brushes start at the canvas's origin) is
    // kept, so brushes never hold more than their canvas.
    constexpr uint64_t kPatternCanvases = 4;
    constexpr uint64_t kSmallPatternPixels = uint64_t{1} << 16;
    unsigned width = 0, height = 0;
    // The size is read on its own first, so the limits below apply before anything is decoded.
    if (bmp::PackedDibSize(dib, width, height) != IMG_ERR_NONE) return nullptr;
    const uint64_t pixels = uint64_t{width} * height;
    const uint64_t canvas = uint64_t{m_canvas.width()} * m_canvas.height();
    // On a canvas of 100 by 100 pixels, four canvases are 40000 pixels, so the fixed 65536 is the
    // limit. An oversized pattern is turned away before Spend and costs nothing, while one that
    // exceeds the remaining budget uses it up and ends all further drawing.
    if (pixels > std::max(kSmallPatternPixels, canvas * kPatternCanvases) ||
        !m_canvas.Spend(pixels)) {
        return nullptr;
    }
    auto image = std::make_shared<RgbImage>();
    if (bmp::DecodePackedDib(dib, *image) != IMG_ERR_NONE) return nullptr;
    if (image->width <= m_canvas.width() && image->height <= m_canvas.height()) return image;
    const unsigned keptWidth = std::min(image->width, m_canvas.width());
    const unsigned keptHeight = std::min(image->height, m_canvas.height());
    auto kept = std::make_shared<RgbImage>();
    kept->pixels = NewRgbHandle(keptWidth, keptHeight);
    if (!kept->pixels) return nullptr;
    kept->width = keptWidth;
    kept->height = keptHeight;
    // Copied row by row because the two images have different row lengths.
    for (unsigned row = 0; row < keptHeight; ++row) {
        std::memcpy(HandleBytes(kept->pixels) + size_t{row} * keptWidth * 3,
                    HandleBytes(image->pixels) + size_t{row} * image->width * 3,
                    size_t{keptWidth} * 3);
    }
    return kept;
}

// Draws a bitmap embedded in the record. bitsAt is the byte offset of the bitmap, the source
// rectangle is in bitmap pixels and the target rectangle in logical units.
void WmfPlayer::Blit(const Record& record, size_t bitsAt, int srcX, int srcY, int srcW, int srcH,
                     int x, int y, int w, int h, uint32_t rop) {
    if (!record.params.Has(bitsAt, 4)) return;
    RgbImage image;
    const auto dib = record.params.Sub(bitsAt, record.params.size() - bitsAt);
    // Decoding is work of the metafile's budget, and the picture is decoded reduced towards the
    // canvas's size: a large embedded picture costs its pixels once in time, never in memory.
    unsigned fullWidth = 0, fullHeight = 0;
    // Charged for the full size, even though the picture may be decoded smaller.
    if (bmp::PackedDibSize(dib, fullWidth, fullHeight) != IMG_ERR_NONE ||
        !m_canvas.Spend(uint64_t{fullWidth} * fullHeight)) {
        return;
    }
    const unsigned canvasSide = std::max(m_canvas.width(), m_canvas.height());
    if (bmp::DecodePackedDib(dib, image, canvasSide) != IMG_ERR_NONE) return;
    // Source coordinates are in the full picture's pixels.
    if (image.width != fullWidth && image.width > 0) {
        // A picture 1000 pixels wide that was decoded at 250 gives factor 4, so srcX = 400 becomes
        // 100.
        const int factor = static_cast<int>(fullWidth / image.width);
        srcX /= factor, srcY /= factor, srcW /= factor, srcH /= factor;
    }
    // The source rectangle counts rows from the bottom of the (bottom-up) bitmap.
    const int imageW = static_cast<int>(image.width), imageH = static_cast<int>(image.height);
    // Turns a negative extent into the same area with a positive one: srcX = 50 with srcW = -20
    // becomes 30 with 20.
    if (srcW < 0) srcX += srcW, srcW = -srcW;
    if (srcH < 0) srcY += srcH, srcH = -srcH;
    // In a bitmap 100 rows high, srcY = 10 and srcH = 30 select rows 60 to 90 counted from the
    // top. Clamping keeps DrawImage's unchecked reads inside the image.
    IntRect src{std::clamp(srcX, 0, imageW), std::clamp(imageH - srcY - srcH, 0, imageH),
                std::clamp(srcX + srcW, 0, imageW), std::clamp(imageH - srcY, 0, imageH)};
    // A source rectangle that misses the bitmap, or shrank to nothing in the reduction, shows the
    // whole picture.
    if (src.Empty()) src = {0, 0, imageW, imageH};
    m_canvas.SetClip(m_state.clip);
    const Point a = ToDevice(x, y), b = ToDevice(double(x) + w, double(y) + h);
    m_canvas.DrawImage(image, src, a.x, a.y, b.x, b.y, OpFor(rop));
}

// Parameters are stored last argument first, so y comes before x and the height before the width.
// Words beyond the end of a record read as 0, so short records need no checks of their own here.
void WmfPlayer::Play(const Record& r) {
    switch (r.function) {
        case kSetWindowOrg:
            m_state.windowY = r.S(0);
            m_state.windowX = r.S(1);
            break;
        case kSetWindowExt:
            // A zero extent is ignored, because ToDevice and the scale computations divide by it.
            if (r.S(0) != 0 && r.S(1) != 0) {
                m_state.windowHeight = r.S(0);
                m_state.windowWidth = r.S(1);
            }
            break;
        case kOffsetWindowOrg:
            m_state.windowY += r.S(0);
            m_state.windowX += r.S(1);
            break;
        case kScaleWindowExt:
            if (r.S(0) != 0 && r.S(1) != 0 && r.S(2) != 0 && r.S(3) != 0) {
                // Word 1 multiplies and word 0 divides: a height of 200 with 1 and 2 becomes 100.
                // Zero multipliers are refused too, so the extent does not become zero.
                m_state.windowHeight = m_state.windowHeight * r.S(1) / r.S(0);
                m_state.windowWidth = m_state.windowWidth * r.S(3) / r.S(2);
            }
            break;
        case kSaveDc:
            if (m_saved.size() < kMaxSavedStates) m_saved.push_back(m_state);
            break;
        case kRestoreDc: RestoreDc(r.S(0)); break;
        case kSetBkColor: m_state.background = ColourRef(r.U32(0)); break;
        case kSetBkMode: m_state.opaqueBackground = r.U(0) == 2; break;
        case kSetPolyFillMode:
            m_state.fillRule = r.U(0) == 2 ? FillRule::kWinding : FillRule::kEvenOdd;
            break;
        case kSetTextColor: m_state.textColour = ColourRef(r.U32(0)); break;
        case kSetTextAlign: m_state.textAlign = r.U(0); break;
        case kTextOut: {
            const size_t count = r.U(0);
            // The text is padded to whole words: for 5 characters it takes words 1 to 3, y is word
            // 4 and x is word 5.
            const size_t after = 1 + (count + 1) / 2;
            Text(r, 2, count, r.S(after + 1), r.S(after), 0);
            break;
        }
        case kExtTextOut: {
            const size_t count = r.U(2);
            const unsigned options = r.U(3);
            const bool hasRect = (options & (kTextOpaque | kTextClipped)) != 0;
            // An optional rectangle in words 4 to 7 pushes the text back by four words.
            const size_t textWord = hasRect ? 8 : 4;
            // This rectangle is filled whatever the background mode, and before the text so that
            // the text lies on top.
            if (hasRect && (options & kTextOpaque) != 0) {
                const Point a = ToDevice(r.S(4), r.S(5)), b = ToDevice(r.S(6), r.S(7));
                Paint paint;
                paint.colour = m_state.background;
                m_canvas.SetClip(m_state.clip);
                m_canvas.FillPaths({{a, {b.x, a.y}, b, {a.x, b.y}}}, FillRule::kEvenOdd, paint);
            }
            // For 5 characters and no rectangle, the text starts at byte 8 and the advances at 2 *
            // (4 + 3) = 14, after the padding byte.
            Text(r, 2 * textWord, count, r.S(1), r.S(0), 2 * (textWord + (count + 1) / 2));
            break;
        }
        case kCreatePenIndirect: {
            GdiObject object;
            object.kind = GdiObject::Kind::kPen;
            // The width takes two words, of which only the first is used; the colour therefore
            // starts at word 3.
            object.pen = Pen{r.U(0), r.S(1), ColourRef(r.U32(3))};
            AddObject(std::move(object));
            break;
        }
        case kCreateBrushIndirect: {
            GdiObject object;
            object.kind = GdiObject::Kind::kBrush;
            object.brush.style = r.U(0);
            object.brush.colour = ColourRef(r.U32(1));
            object.brush.hatch = r.U(3);
            AddObject(std::move(object));
            break;
        }
        case kDibCreatePatternBrush: {
            GdiObject object;
            object.kind = GdiObject::Kind::kBrush;
            object.brush.style = kBrushSolid;
            object.brush.colour = Colour{128, 128, 128};  // if the pattern cannot be read
            // Two words precede the bitmap.
            if (r.params.size() > 4) {
                object.brush.pattern = PatternOf(r.params.Sub(4, r.params.size() - 4));
            }
            AddObject(std::move(object));
            break;
        }
        case kCreatePatternBrush: {
            // A device-dependent pattern: shown as grey.
            GdiObject object;
            object.kind = GdiObject::Kind::kBrush;
            object.brush.colour = Colour{128, 128, 128};
            AddObject(std::move(object));
            break;
        }
        case kCreateFontIndirect: {
            GdiObject object;
            object.kind = GdiObject::Kind::kFont;
            // Only the height is kept, since all text is drawn in the built-in face.
            object.fontHeight = r.S(0);
            AddObject(std::move(object));
            break;
        }
        case kCreatePalette:
        case kCreateRegion: {
            GdiObject object;
            // Nothing is drawn with these, but they must occupy a slot: otherwise every later
            // object would land one slot too low and select records would pick the wrong one.
            object.kind = GdiObject::Kind::kOther;
            AddObject(std::move(object));
            break;
        }
        case kSelectObject: Select(r.U(0)); break;
        case kDeleteObject:
            // Frees the slot for the next object created. A copy that is already selected stays in
            // use.
            if (r.U(0) < m_objects.size()) m_objects[r.U(0)] = GdiObject{};
            break;
        case kMoveTo: m_state.position = {double(r.S(1)), double(r.S(0))}; break;
        case kLineTo: {
            const Point to{double(r.S(1)), double(r.S(0))};
            Shape({{m_state.position, to}}, false, false);
            m_state.position = to;
            break;
        }
        case kPolyline: Shape({ReadPoints(r, 1, r.U(0))}, false, false); break;
        case kPolygon: Shape({ReadPoints(r, 1, r.U(0))}, true, true); break;
        case kPolyPolygon: {
            // Each polygon needs a word for its point count, so the number of polygons cannot
            // exceed the words that follow.
            const size_t polygons = std::min<size_t>(r.U(0), r.words() > 0 ? r.words() - 1 : 0);
            std::vector<Path> paths;
            // All the counts come before the first point. With two polygons the points start at
            // word 3, and if the first has 4 points the second starts at word 3 + 8 = 11.
            size_t next = 1 + polygons;
            for (size_t i = 0; i < polygons; ++i) {
                const size_t count = r.U(1 + i);
                paths.push_back(ReadPoints(r, next, count));
                next += 2 * count;
            }
            Shape(paths, true, true);
            break;
        }
        case kRectangle: {
            const double b = r.S(0), right = r.S(1), t = r.S(2), l = r.S(3);
            Shape({{{l, t}, {right, t}, {right, b}, {l, b}}}, true, true);
            break;
        }
        case kRoundRect: {
            const double ch = std::abs(double(r.S(0))) / 2, cw = std::abs(double(r.S(1))) / 2;
            double b = r.S(2), right = r.S(3), t = r.S(4), l = r.S(5);
            if (l > right) std::swap(l, right);
            if (t > b) std::swap(t, b);
            // Corners are limited to half the rectangle, so opposite ones meet at most and do not
            // overlap.
            const double rx = std::min(cw, (right - l) / 2), ry = std::min(ch, (b - t) / 2);
            // Taking the difference from the mapped origin removes the window's offset and leaves
            // only the scaled radii.
            const Point a = ToDevice(0, 0), z = ToDevice(rx, ry);
            const double radius = std::max(std::abs(z.x - a.x), std::abs(z.y - a.y));
            Path path;
            const double quarter = std::numbers::pi / 2;
            // The corners follow counterclockwise from the top right, each a quarter turn further.
            // Joining them in one path supplies the straight sides. With zero radii the points of
            // a corner coincide and a plain rectangle remains.
            for (const auto& [cx, cy, from] :
                 {std::tuple{right - rx, t + ry, 0.0}, std::tuple{l + rx, t + ry, quarter},
                  std::tuple{l + rx, b - ry, 2 * quarter},
                  std::tuple{right - rx, b - ry, 3 * quarter}}) {
                const Path corner = EllipsePoints(cx, cy, rx, ry, from, quarter, radius);
                path.insert(path.end(), corner.begin(), corner.end());
            }
            Shape({path}, true, true);
            break;
        }
        case kEllipse: {
            const double b = r.S(0), right = r.S(1), t = r.S(2), l = r.S(3);
            const Point a = ToDevice(l, t), z = ToDevice(right, b);
            const double radius = std::max(std::abs(z.x - a.x), std::abs(z.y - a.y)) / 2;
            // The full turn repeats its first point at the end, which adds nothing to the fill.
            Shape({EllipsePoints((l + right) / 2, (t + b) / 2, std::abs(right - l) / 2,
                                 std::abs(b - t) / 2, 0, 2 * std::numbers::pi, radius)},
                  true, true);
            break;
        }
        case kArc:
        case kChord:
        case kPie: {
            double cx = 0, cy = 0;
            Path points = ArcPoints(r, cx, cy);
            if (points.empty()) break;
            // An arc is an open line and is not filled. A chord is closed straight from end to
            // start.
            if (r.function == kArc) {
                Shape({points}, false, false);
                break;
            }
            // The centre as an extra point makes the closed outline run along both radii.
            if (r.function == kPie) points.push_back({cx, cy});
            Shape({points}, true, true);
            break;
        }
        case kSetPixel: {
            // The logical pixel's whole device area, so a pixel stays visible when enlarged.
            m_canvas.SetClip(m_state.clip);
            const double y = r.S(2), x = r.S(3);
            const Point a = ToDevice(x, y), b = ToDevice(x + 1, y + 1);
            Paint paint;
            paint.colour = ColourRef(r.U32(0));
            m_canvas.FillPaths({{a, {b.x, a.y}, b, {a.x, b.y}}}, FillRule::kEvenOdd, paint);
            break;
        }
        // The operation takes words 0 and 1, followed by height, width, y and x.
        case kPatBlt: PatternBlit(r.S(5), r.S(4), r.S(3), r.S(2), r.U32(0)); break;
        case kIntersectClipRect: {
            const Point a = ToDevice(r.S(3), r.S(2)), b = ToDevice(r.S(1), r.S(0));
            auto pixel = [](double v) {
                // Rounds like the canvas, so the clip covers the same pixels as a fill of that
                // rectangle. The clamp keeps the conversion to int in range.
                return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e8, 1e8));
            };
            const IntRect rect{pixel(std::min(a.x, b.x)), pixel(std::min(a.y, b.y)),
                               pixel(std::max(a.x, b.x)), pixel(std::max(a.y, b.y))};
            IntRect& clip = m_state.clip;
            // The clip can only shrink here; it grows again only through RestoreDc. The canvas
            // gets it with the next drawing call.
            clip = {std::max(clip.left, rect.left), std::max(clip.top, rect.top),
                    std::min(clip.right, rect.right), std::min(clip.bottom, rect.bottom)};
            break;
        }
        case kStretchDib:
            // Only colour tables of RGB entries (DIB_RGB_COLORS) are read.
            if (r.U(2) == 0) {
                // The bitmap starts after 11 words: the operation, the colour usage and two
                // rectangles.
                Blit(r, 22, r.S(6), r.S(5), r.S(4), r.S(3), r.S(10), r.S(9), r.S(8), r.S(7),
                     r.U32(0));
            }
            break;
        case kDibStretchBlt:
            if (r.words() == 11) {  // no bitmap: a pattern operation
                // Without a bitmap, an additional word stands before the target rectangle, so its
                // fields are one word further on than in the other branch.
                PatternBlit(r.S(10), r.S(9), r.S(8), r.S(7), r.U32(0));
            } else {
                Blit(r, 20, r.S(5), r.S(4), r.S(3), r.S(2), r.S(9), r.S(8), r.S(7), r.S(6),
                     r.U32(0));
            }
            break;
        case kDibBitBlt:
            if (r.words() == 9) {
                // The same shift by one word as above, here in a record of 9 words.
                PatternBlit(r.S(8), r.S(7), r.S(6), r.S(5), r.U32(0));
            } else {
                // Nothing is scaled by this record, so the target's width and height serve as the
                // source's too.
                Blit(r, 16, r.S(3), r.S(2), r.S(5), r.S(4), r.S(7), r.S(6), r.S(5), r.S(4),
                     r.U32(0));
            }
            break;
        default: break;  // text, regions, palettes, escapes and the rest
    }
}

}  // namespace imgdll::wmf
