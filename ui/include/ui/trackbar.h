// A trackbar over QSlider that reports its scrolling the way a window expects a trackbar to:
// ThumbTrack while the thumb is dragged, a line or page code for each key or click step,
// ThumbPosition when a drag ends, and EndScroll once the drag, key press or click is over.
// It can also show a selection range (a marked span of positions) along its channel.
#pragma once

#include <QSlider>

namespace ui {

enum class ScrollCode {
    LineUp,         // one position towards the minimum (Left/Up key, wheel)
    LineDown,       // one position towards the maximum (Right/Down key, wheel)
    PageUp,         // a page towards the minimum (PageUp key, click left of the thumb)
    PageDown,       // a page towards the maximum
    ThumbPosition,  // the dragged thumb was released
    ThumbTrack,     // the thumb is being dragged
    Top,            // Home key
    Bottom,         // End key
    EndScroll,      // the gesture is over
};

class Trackbar : public QSlider {
    Q_OBJECT
public:
    explicit Trackbar(QWidget* parent = nullptr);

    // The current position, also while the thumb is being dragged.
    int Position() const { return sliderPosition(); }
    // Sets the position without any notification.
    void SetPosition(int position);
    void SetRange(int minimum, int maximum);
    void SetPageSize(int page) { setPageStep(page); }

    // The marked span [start, end]; nothing is drawn while end < start.
    void SetSelection(int start, int end);
    void ClearSelection();
    int SelectionStart() const { return m_selectionStart; }
    int SelectionEnd() const { return m_selectionEnd; }
    bool HasSelection() const { return m_selectionEnd >= m_selectionStart; }

    void SetSunkenEdge(bool sunken) { m_sunkenEdge = sunken; }

signals:
    // Position() already holds the new position when this is emitted.
    void Scrolled(ui::ScrollCode code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnAction(int action);
    int PixelOfValue(const QRect& groove, int handleLength, int value) const;

    int m_selectionStart = 0;
    int m_selectionEnd = -1;
    bool m_sunkenEdge = false;
    bool m_mousePressed = false;
    int m_keyHeld = 0;
};

}  // namespace ui
