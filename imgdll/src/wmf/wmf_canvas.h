// The RGB canvas the metafile player draws on: scanline polygon filling (even-odd or winding),
// wide strokes built as polygons, one-pixel lines, and scaled bitmaps; a clip rectangle and a
// work budget so that a hostile file cannot keep it busy for long.
#pragma once

#include "codec_io/rgb_image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace imgdll::wmf {

struct Point {
    double x = 0, y = 0;
};
using Path = std::vector<Point>;

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};

// How a filled area is coloured: one colour, a hatch over an optional background, or a tiled
// bitmap.
struct Paint {
    enum class Kind { kSolid, kHatch, kPattern } kind = Kind::kSolid;
    Colour colour;
    int hatch = 0;  // HS_ style for kHatch
    bool opaqueBackground = false;
    Colour background;
    std::shared_ptr<const RgbImage> pattern;  // for kPattern

    // The colour at device pixel (x, y), or false where the pixel is left alone.
    bool At(int x, int y, Colour& out) const;
};

enum class FillRule { kEvenOdd, kWinding };

// Raster operations of bitmap copies that the canvas knows; others copy.
enum class BlitOp { kCopy, kAnd, kOr, kXor, kInvertSource };

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

class Canvas {
public:
    Canvas(unsigned width, unsigned height, uint8_t* rgb, uint64_t workBudget);

    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    void Fill(const Colour& colour);

    void SetClip(const IntRect& clip);
    IntRect Bounds() const { return {0, 0, static_cast<int>(m_width), static_cast<int>(m_height)}; }

    // Fills the area the closed paths enclose.
    void FillPaths(const std::vector<Path>& paths, FillRule rule, const Paint& paint);
    // Strokes a polyline (closed: back to its first point) with a pen `width` pixels wide.
    void Stroke(const Path& path, bool closed, double width, const Colour& colour);
    // Paints the rectangle's pixels with an operation on the existing colours.
    void InvertRect(double left, double top, double right, double bottom);
    // Draws `source` (its rectangle src) scaled into the device rectangle dest (which may be
    // mirrored: right < left or bottom < top).
    void DrawImage(const RgbImage& source, const IntRect& src, double left, double top,
                   double right, double bottom, BlitOp op);

    // False once the work budget is spent; drawing calls then do nothing.
    bool WithinBudget() const { return m_workLeft > 0; }
    // Takes `work` from the budget; false (and the budget spent) when it does not hold that much.
    bool Spend(uint64_t work);

private:
    void Line(Point a, Point b, const Colour& colour);
    void Plot(int x, int y, const Colour& colour);

    unsigned m_width, m_height;
    uint8_t* m_rgb;
    IntRect m_clip;
    uint64_t m_workLeft;
};

}  // namespace imgdll::wmf
