// The image views: static controls with a sunken 2-pixel border that the window paints into, and
// the drawing helpers the window uses on them: an RGB block drawn unscaled at a corner, and the
// crop frame drawn by inverting the pixels under its outline, so that drawing it twice erases it.
#pragma once

#include <QFrame>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>

class QPainter;

namespace ui {

// A frame in the Windows RECT sense: left and top inclusive, right and bottom exclusive.
struct FrameRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameRect&) const = default;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    FrameRect Translated(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

// The pixels whose colour the outline of `frame` inverts: its first and last row and column.
QRegion FrameOutline(const FrameRect& frame);

// Inverts the pixels of the outline, each exactly once (RasterOp_NotDestination).
void DrawInvertedFrame(QPainter& painter, const FrameRect& frame);

// Draws an RGB block (width x height x 3 bytes, rows unpadded) unscaled with its top-left corner
// at `at`. Does nothing for a null block or an empty or oversized one.
void DrawRgb(QPainter& painter, const uint8_t* rgb, unsigned width, unsigned height, QPoint at);

class ImageView : public QFrame {
    Q_OBJECT
public:
    // Receives the painter and the inner rectangle in the view's own coordinates.
    using PaintFunction = std::function<void(QPainter&, const QRect& inner)>;

    explicit ImageView(QWidget* parent = nullptr);

    void SetPaintFunction(PaintFunction paint) { m_paint = std::move(paint); }
    // The control's rectangle shrunk by its 2-pixel border, in the view's coordinates.
    QRect InnerRect() const { return rect().adjusted(2, 2, -2, -2); }

    // What the last paint covered and how many paints ran: lets tests and benchmarks check that
    // a frame drag repaints only the frame.
    QRegion LastPaintedRegion() const { return m_lastPainted; }
    int PaintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintFunction m_paint;
    QRegion m_lastPainted;
    int m_paintCount = 0;
};

}  // namespace ui
