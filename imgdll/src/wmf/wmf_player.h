// Plays metafile records onto a canvas: the device context state (window mapping, pen, brush,
// fill mode, colours, position, clip, saved states) and the object table.
//
// Drawn: lines, polylines, polygons, poly-polygons, rectangles, rounded rectangles, ellipses,
// arcs, chords, pies, pixels, pattern blits and DIB blits (SRCCOPY/AND/OR/XOR/NOTSRCCOPY).
// Text (TextOut, ExtTextOut) is drawn in the built-in 5x7 font at the selected font's height
// and alignment; faces, weights and rotation are not followed. Not drawn: regions,
// device-dependent bitmaps, flood fills and escapes. Viewport records are ignored: the window
// always maps onto the whole canvas. Pen styles other than null are drawn solid.
#pragma once

#include "wmf/wmf_canvas.h"
#include "wmf/wmf_file.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace imgdll::wmf {

class WmfPlayer {
public:
    // `window` is the logical rectangle shown on the whole canvas until the file sets its own.
    WmfPlayer(Canvas& canvas, const LogicalRect& window, unsigned objectSlots);
    void Play(const Record& record);

private:
    struct Pen {
        int style = 0;
        int width = 0;  // logical units; 0 is one pixel
        Colour colour;
    };
    struct Brush {
        int style = 0;  // BS_SOLID
        Colour colour{255, 255, 255};
        int hatch = 0;
        std::shared_ptr<const RgbImage> pattern;
    };
    struct GdiObject {
        enum class Kind { kFree, kPen, kBrush, kFont, kOther } kind = Kind::kFree;
        Pen pen;
        Brush brush;
        int fontHeight = 0;
    };
    struct State {
        double windowX = 0, windowY = 0, windowWidth = 1, windowHeight = 1;
        Pen pen;
        Brush brush;
        FillRule fillRule = FillRule::kEvenOdd;
        Colour background{255, 255, 255};
        bool opaqueBackground = true;
        Point position;  // logical
        IntRect clip;
        int fontHeight = 0;  // logical; 0 is the default size
        unsigned textAlign = 0;
        Colour textColour;
    };

    Point ToDevice(double x, double y) const;
    Path ToDevice(const Path& logical) const;
    double PenWidth() const;
    bool HasPen() const;
    bool HasBrush() const;
    Paint BrushPaint() const;

    void AddObject(GdiObject object);
    void Select(unsigned index);
    void RestoreDc(int which);
    void Shape(const std::vector<Path>& logical, bool closed, bool filled);
    void Blit(const Record& record, size_t bitsAt, int srcX, int srcY, int srcW, int srcH, int x,
              int y, int w, int h, uint32_t rop);
    void PatternBlit(int x, int y, int w, int h, uint32_t rop);
    // A pattern brush's picture, bounded by the canvas; null when it cannot be read or afforded.
    std::shared_ptr<const RgbImage> PatternOf(std::span<const uint8_t> dib);
    Path ArcPoints(const Record& record, double& centreX, double& centreY) const;
    void Text(const Record& record, size_t textAt, size_t count, double x, double y,
              size_t advancesAt);

    Canvas& m_canvas;
    State m_state;
    std::vector<State> m_saved;
    std::vector<GdiObject> m_objects;
};

}  // namespace imgdll::wmf
