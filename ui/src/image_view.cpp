#include "ui/image_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <climits>

namespace ui {
namespace {

// The outline as four rectangles that do not overlap, so no pixel is inverted twice.
int OutlineParts(const FrameRect& f, QRect parts[4]) {
    const int width = f.right - f.left;
    const int height = f.bottom - f.top;
    if (width <= 0 || height <= 0) return 0;
    int count = 0;
    parts[count++] = QRect(f.left, f.top, width, 1);
    if (height > 1) parts[count++] = QRect(f.left, f.bottom - 1, width, 1);
    if (height > 2) {
        parts[count++] = QRect(f.left, f.top + 1, 1, height - 2);
        if (width > 1) parts[count++] = QRect(f.right - 1, f.top + 1, 1, height - 2);
    }
    return count;
}

}  // namespace

QRegion FrameOutline(const FrameRect& frame) {
    QRect parts[4];
    const int count = OutlineParts(frame, parts);
    QRegion region;
    for (int i = 0; i < count; ++i) region += parts[i];
    return region;
}

void DrawInvertedFrame(QPainter& painter, const FrameRect& frame) {
    QRect parts[4];
    const int count = OutlineParts(frame, parts);
    const QPainter::CompositionMode previous = painter.compositionMode();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (int i = 0; i < count; ++i) painter.fillRect(parts[i], Qt::black);
    painter.setCompositionMode(previous);
}

void DrawRgb(QPainter& painter, const uint8_t* rgb, unsigned width, unsigned height, QPoint at) {
    if (rgb == nullptr || width == 0 || height == 0) return;
    if (width > INT_MAX / 3 || height > INT_MAX) return;
    // Wraps the block without copying; QImage only reads it during drawImage.
    const QImage image(rgb, static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(width) * 3, QImage::Format_RGB888);
    painter.drawImage(at, image);
}

ImageView::ImageView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched: a dark and a light line
    setLineWidth(1);
    setMidLineWidth(0);
    // The window handles the mouse over its views itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Paints only what the window draws; no background fill before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageView::paintEvent(QPaintEvent* event) {
    m_lastPainted = event->region();
    ++m_paintCount;
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (m_paint) m_paint(painter, InnerRect());
}

}  // namespace ui
