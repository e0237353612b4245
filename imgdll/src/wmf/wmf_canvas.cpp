/*
 * Rasterises shapes, lines and bitmaps into an RGB buffer that the caller owns, three bytes per
 * pixel with no row padding. Pixels are chosen by whether their centre lies inside the shape, so
 * areas that share an edge neither overlap nor leave a gap. Wide strokes become polygons and go
 * through the same scanline filler as ordinary fills. The drawing code limits itself to the clip
 * rectangle, which SetClip keeps inside the buffer, and charges a shared work budget; when a
 * charge is refused, the call stops and later drawing does nothing.
 */
#include "wmf/wmf_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace imgdll::wmf {
namespace {

// Measured in device pixels, so hatch lines stay equally dense whatever the picture's scale.
constexpr int kHatchSpacing = 8;

// Remainder in [0, divisor) for negative values too: -3 with divisor 8 gives 5, where % alone
// gives -3. The divisor must be positive.
int Modulo(int value, int divisor) {
    const int m = value % divisor;
    return m < 0 ? m + divisor : m;
}

// Pixels whose centre lies in [from, to): the first and one past the last.
int FirstPixel(double from) { return static_cast<int>(std::ceil(from - 0.5)); }

// Clamps a coordinate far outside the canvas to a range that converts to int safely.
double Tame(double v) { return std::clamp(v, -1.0e8, 1.0e8); }

// One non-horizontal side of a polygon, stored top to bottom; direction remembers which way the
// path ran, which the winding rule needs.
struct Edge {
    double y0, y1;  // y0 < y1
    double x0;      // x at y0
    double slope;   // dx/dy
    int direction;  // +1 downwards, -1 upwards
};

// Where an edge meets the centre line of the current row.
struct Crossing {
    double x;
    int direction;
};

}  // namespace

// Patterns and hatches are anchored at the canvas origin rather than at the shape, so they line up
// across neighbouring shapes.
bool Paint::At(int x, int y, Colour& out) const {
    switch (kind) {
        case Kind::kSolid: out = colour; return true;
        case Kind::kPattern: {
            // An empty bitmap would make Modulo divide by zero.
            if (!pattern || pattern->width == 0 || pattern->height == 0) return false;
            const unsigned px = static_cast<unsigned>(Modulo(x, static_cast<int>(pattern->width)));
            const unsigned py = static_cast<unsigned>(Modulo(y, static_cast<int>(pattern->height)));
            const uint8_t* p =
                pattern->pixels->bytes.get() + (size_t{py} * pattern->width + px) * 3;
            out = Colour{p[0], p[1], p[2]};
            return true;
        }
        case Kind::kHatch: {
            // The pixel is tested against all four line directions. For x = 3, y = 11 the
            // difference is -8, so it is on a forward diagonal; the sum 14 leaves 6, so it is not
            // on a backward one.
            const bool horizontal = Modulo(y, kHatchSpacing) == 0;
            const bool vertical = Modulo(x, kHatchSpacing) == 0;
            const bool forward = Modulo(x - y, kHatchSpacing) == 0;
            const bool backward = Modulo(x + y, kHatchSpacing) == 0;
            bool line = false;
            switch (hatch) {
                case 0: line = horizontal; break;
                case 1: line = vertical; break;
                case 2: line = forward; break;
                case 3: line = backward; break;
                case 4: line = horizontal || vertical; break;
                // Style 5 and any value not listed above give the diagonal cross.
                default: line = forward || backward; break;
            }
            if (line) {
                out = colour;
                return true;
            }
            if (!opaqueBackground) return false;
            out = background;
            return true;
        }
    }
    return false;
}

// The buffer is not copied: it must hold width * height * 3 bytes and outlive the canvas. Bounds()
// reads m_width and m_height, so those must stay declared before m_clip.
Canvas::Canvas(unsigned width, unsigned height, uint8_t* rgb, uint64_t workBudget)
    : m_width(width), m_height(height), m_rgb(rgb), m_clip(Bounds()), m_workLeft(workBudget) {}

// Covers the whole canvas, ignoring the clip and charging nothing to the budget.
void Canvas::Fill(const Colour& colour) {
    const size_t pixels = size_t{m_width} * m_height;
    for (size_t i = 0; i < pixels; ++i) {
        m_rgb[3 * i] = colour.r;
        m_rgb[3 * i + 1] = colour.g;
        m_rgb[3 * i + 2] = colour.b;
    }
}

// Replaces the previous clip instead of narrowing it. Cutting it to the canvas is what lets the
// drawing loops write without further bounds checks; a rectangle wholly outside ends up Empty().
void Canvas::SetClip(const IntRect& clip) {
    const IntRect bounds = Bounds();
    m_clip = {std::max(clip.left, bounds.left), std::max(clip.top, bounds.top),
              std::min(clip.right, bounds.right), std::min(clip.bottom, bounds.bottom)};
}

// A charge must leave at least one unit: with 10 left, 9 is accepted and 10 is refused. A refusal
// zeroes the budget, so smaller work that follows is refused as well.
bool Canvas::Spend(uint64_t work) {
    if (work >= m_workLeft) {
        m_workLeft = 0;
        return false;
    }
    m_workLeft -= work;
    return true;
}

void Canvas::Plot(int x, int y, const Colour& colour) {
    if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) return;
    uint8_t* p = m_rgb + (size_t(y) * m_width + size_t(x)) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

// Scanline fill: collects the sides of all paths, sorts them by their top, then for each row finds
// where the active sides cross the row's centre and paints the gaps that the rule counts as
// inside.
void Canvas::FillPaths(const std::vector<Path>& paths, FillRule rule, const Paint& paint) {
    if (m_clip.Empty() || !WithinBudget()) return;
    std::vector<Edge> edges;
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const Path& path : paths) {
        for (size_t i = 0; i < path.size(); ++i) {
            Point a{Tame(path[i].x), Tame(path[i].y)};
            const Point& next = path[(i + 1) % path.size()];
            Point b{Tame(next.x), Tame(next.y)};
            // A horizontal side bounds no row centre and would divide by zero in the slope. This
            // also drops a path of a single point.
            if (a.y == b.y) continue;
            int direction = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                direction = -1;
            }
            edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), direction});
            top = std::min(top, a.y);
            bottom = std::max(bottom, b.y);
        }
    }
    // Charged before sorting, so a huge number of sides costs budget even when nothing is visible.
    if (edges.empty() || !Spend(edges.size())) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    const int firstRow = std::max(m_clip.top, FirstPixel(top));
    const int lastRow = std::min(m_clip.bottom, FirstPixel(bottom));  // exclusive
    std::vector<size_t> active;
    std::vector<Crossing> crossings;
    size_t nextEdge = 0;
    for (int y = firstRow; y < lastRow; ++y) {
        const double sample = y + 0.5;
        // A side counts for y0 <= sample < y1. Where one ends and the next begins at y = 10.5, row
        // 10 keeps only the second, so a shared vertex is not crossed twice.
        while (nextEdge < edges.size() && edges[nextEdge].y0 <= sample)
            active.push_back(nextEdge++);
        std::erase_if(active, [&](size_t e) { return edges[e].y1 <= sample; });
        crossings.clear();
        for (const size_t e : active) {
            const Edge& edge = edges[e];
            if (edge.y0 <= sample) {
                // Computed afresh from the top of the side in each row, so rounding errors do not
                // add up.
                crossings.push_back({edge.x0 + (sample - edge.y0) * edge.slope, edge.direction});
            }
        }
        // The extra unit makes rows without crossings cost something too.
        if (!Spend(crossings.size() + 1)) return;
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        // Each pass handles the gap to the right of crossing i. With crossings at 2, 4, 6, 8 and
        // directions +1, +1, -1, -1, the winding sums 1, 2, 1 fill 2 to 8, while even-odd fills 2
        // to 4 and 6 to 8.
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            const bool inside = rule == FillRule::kEvenOdd ? (i % 2 == 0) : winding != 0;
            if (!inside) continue;
            // Crossings at 2.3 and 5.5 give from = 2 and to = 5: pixels 2, 3 and 4.
            const int from = std::max(m_clip.left, FirstPixel(crossings[i].x));
            const int to = std::min(m_clip.right, FirstPixel(crossings[i + 1].x));
            if (from >= to) continue;
            if (!Spend(static_cast<uint64_t>(to - from))) return;
            uint8_t* row = m_rgb + size_t(y) * m_width * 3;
            Colour c;
            for (int x = from; x < to; ++x) {
                if (!paint.At(x, y, c)) continue;
                row[3 * x] = c.r;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.b;
            }
        }
    }
}

// Samples the visible part at even steps of at most one pixel along the longer axis, which leaves
// no gaps. Both end points are drawn.
void Canvas::Line(Point a, Point b, const Colour& colour) {
    // Clip the segment to the clip rectangle (Liang-Barsky) so its length bounds the work.
    const double left = m_clip.left - 1.0, right = m_clip.right + 1.0;
    const double top = m_clip.top - 1.0, bottom = m_clip.bottom + 1.0;
    // The visible part of the segment as fractions of its length; each side of the rectangle can
    // only shrink it.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Negative p means the segment enters across that side, positive that it leaves. For a clip of
    // 0 to 100 and x running from -51 to 149, entry is 50/200 = 0.25 and exit 152/200 = 0.76, so x
    // is drawn from -1 to 101.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: either wholly outside it or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return;
    }
    const Point from{a.x + t0 * dx, a.y + t0 * dy};
    const Point to{a.x + t1 * dx, a.y + t1 * dy};
    const double length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const auto steps = static_cast<int>(std::ceil(length));
    if (!Spend(static_cast<uint64_t>(steps) + 1)) return;
    for (int i = 0; i <= steps; ++i) {
        // A segment shrunk to a point has no steps, and the division must be avoided.
        const double t = steps == 0 ? 0.0 : double(i) / steps;
        // Plot drops the samples that fall in the one-pixel margin around the clip.
        Plot(static_cast<int>(std::floor(from.x + t * (to.x - from.x))),
             static_cast<int>(std::floor(from.y + t * (to.y - from.y))), colour);
    }
}

// Pens up to 1.5 pixels wide are drawn as thin lines, wider ones as filled shapes.
void Canvas::Stroke(const Path& path, bool closed, double width, const Colour& colour) {
    if (path.empty() || m_clip.Empty() || !WithinBudget()) return;
    // The empty check above matters here: size() - 1 would wrap around for an empty path.
    const size_t segments = closed ? path.size() : path.size() - 1;
    if (width <= 1.5) {
        // An open path of one point has no segments but still leaves a dot.
        if (path.size() == 1) Line(path[0], path[0], colour);
        for (size_t i = 0; i < segments; ++i) Line(path[i], path[(i + 1) % path.size()], colour);
        return;
    }
    // A wide pen: a quadrilateral per segment and a disc per vertex (round joins and caps),
    // filled together with the winding rule.
    const double half = width / 2;
    std::vector<Path> shapes;
    // About one corner per pixel of pen width: width 10 gives 10 points, width 3 is raised to 8
    // and width 100 cut to 32.
    const int discPoints = std::clamp(static_cast<int>(std::ceil(half * 2)), 8, 32);
    for (const Point& p : path) {
        Path disc;
        for (int k = 0; k < discPoints; ++k) {
            const double a = 2 * std::numbers::pi * k / discPoints;
            disc.push_back({p.x + half * std::cos(a), p.y + half * std::sin(a)});
        }
        shapes.push_back(std::move(disc));
    }
    for (size_t i = 0; i < segments; ++i) {
        const Point& a = path[i];
        const Point& b = path[(i + 1) % path.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Without a length there is no direction to build on; the disc at the vertex covers this
        // case.
        if (length == 0) continue;
        // The segment's normal, scaled to half the pen width. From (0, 0) to (10, 0) with half = 2
        // it is (0, 2), so the corners lie at y = 2 and y = -2.
        const double nx = -(b.y - a.y) / length * half, ny = (b.x - a.x) / length * half;
        shapes.push_back({{a.x + nx, a.y + ny},
                          {b.x + nx, b.y + ny},
                          {b.x - nx, b.y - ny},
                          {a.x - nx, a.y - ny}});
    }
    // The winding rule unites the pieces only when they all turn the same way.
    for (Path& shape : shapes) {
        // Twice the signed area. That same quadrilateral gives -80, so its points are reversed;
        // otherwise its winding could cancel a disc's and leave a hole.
        double area = 0;
        for (size_t i = 0; i < shape.size(); ++i) {
            const Point& a = shape[i];
            const Point& b = shape[(i + 1) % shape.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(shape.begin(), shape.end());
    }
    Paint paint;
    paint.colour = colour;
    FillPaths(shapes, FillRule::kWinding, paint);
}

// Accepts corners in either order. Inverting the same area twice restores it, and the whole area
// is charged first, so it is inverted completely or not at all.
void Canvas::InvertRect(double left, double top, double right, double bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int x0 = std::max(m_clip.left, FirstPixel(Tame(left)));
    const int x1 = std::min(m_clip.right, FirstPixel(Tame(right)));
    const int y0 = std::max(m_clip.top, FirstPixel(Tame(top)));
    const int y1 = std::min(m_clip.bottom, FirstPixel(Tame(bottom)));
    if (x0 >= x1 || y0 >= y1) return;
    if (!Spend(uint64_t(x1 - x0) * uint64_t(y1 - y0))) return;
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = m_rgb + (size_t(y) * m_width + size_t(x0)) * 3;
        for (int i = 0; i < (x1 - x0) * 3; ++i) p[i] = static_cast<uint8_t>(~p[i]);
    }
}

// Nearest-neighbour scaling: each target pixel's centre is mapped back to a source pixel. src must
// lie inside source, since the reads are not checked.
void Canvas::DrawImage(const RgbImage& source, const IntRect& src, double left, double top,
                       double right, double bottom, BlitOp op) {
    if (src.Empty() || m_clip.Empty() || !WithinBudget()) return;
    left = Tame(left), right = Tame(right), top = Tame(top), bottom = Tame(bottom);
    // These differences are divisors below.
    if (left == right || top == bottom) return;
    const int x0 = std::max(m_clip.left, FirstPixel(std::min(left, right)));
    const int x1 = std::min(m_clip.right, FirstPixel(std::max(left, right)));
    const int y0 = std::max(m_clip.top, FirstPixel(std::min(top, bottom)));
    const int y1 = std::min(m_clip.bottom, FirstPixel(std::max(top, bottom)));
    if (x0 >= x1 || y0 >= y1) return;
    if (!Spend(uint64_t(x1 - x0) * uint64_t(y1 - y0))) return;
    const int srcWidth = src.right - src.left, srcHeight = src.bottom - src.top;
    const uint8_t* pixels = source.pixels->bytes.get();
    for (int y = y0; y < y1; ++y) {
        const double v = (y + 0.5 - top) / (bottom - top);
        // Mirrored targets can hit the far end exactly: with top = 10.5 and bottom = 0.5, row 0
        // gives v = 1, one past the last source row, hence the clamp.
        const int sy = src.top + std::clamp(static_cast<int>(v * srcHeight), 0, srcHeight - 1);
        uint8_t* out = m_rgb + (size_t(y) * m_width + size_t(x0)) * 3;
        for (int x = x0; x < x1; ++x, out += 3) {
            const double u = (x + 0.5 - left) / (right - left);
            const int sx = src.left + std::clamp(static_cast<int>(u * srcWidth), 0, srcWidth - 1);
            const uint8_t* in = pixels + (size_t(sy) * source.width + size_t(sx)) * 3;
            for (int c = 0; c < 3; ++c) {
                // Works on each colour byte separately; and, or and xor combine with what is
                // already on the canvas.
                switch (op) {
                    case BlitOp::kCopy: out[c] = in[c]; break;
                    case BlitOp::kAnd: out[c] = out[c] & in[c]; break;
                    case BlitOp::kOr: out[c] = out[c] | in[c]; break;
                    case BlitOp::kXor: out[c] = out[c] ^ in[c]; break;
                    case BlitOp::kInvertSource: out[c] = static_cast<uint8_t>(~in[c]); break;
                }
            }
        }
    }
}

}  // namespace imgdll::wmf
