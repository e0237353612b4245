/*
 * A horizontal slider that reports how the user moves it through Scrolled and paints its own
 * channel and selection. Keys and the wheel are turned into slider actions, mouse input goes
 * through QSlider, and both arrive in OnAction, which translates them into scroll codes. Letting
 * go of a key or the mouse, or turning the wheel, ends with EndScroll. SetPosition and SetRange
 * block signals, so changes made by the program are not reported as scrolling.
 */
#include "ui/trackbar.h"

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

Trackbar::Trackbar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
    setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits actionTriggered after moving sliderPosition() but before updating value(). On a
    // step from 5 to 6, a receiver of LineDown still reads 5 from value() and 6 from
    // sliderPosition().
    connect(this, &QAbstractSlider::actionTriggered, this, &Trackbar::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { emit Scrolled(ScrollCode::ThumbPosition); });
}

// The setters change and repaint only what differs: windows set every slider after each change.
void Trackbar::SetPosition(int position) {
    // Both are compared because they can differ during an action or a drag.
    if (position == value() && position == sliderPosition()) return;
    const QSignalBlocker quiet(this);
    setValue(position);
    // setValue bounds the position to the range, so it is read back: 15 in a range of 0 to 10
    // becomes 10. Set a wider range before a position that needs it.
    setSliderPosition(value());
    update();
}

// A narrower range can move the value without valueChanged being emitted, so callers must read
// value() again if they depend on it.
void Trackbar::SetRange(int minimum, int maximum) {
    if (minimum == this->minimum() && maximum == this->maximum()) return;
    const QSignalBlocker quiet(this);
    setRange(minimum, maximum);
    update();
}

// The ends are stored as given and bounded to the range only when painted, so a selection may be
// set before its range.
void Trackbar::SetSelection(int start, int end) {
    if (start == m_selectionStart && end == m_selectionEnd) return;
    m_selectionStart = start;
    m_selectionEnd = end;
    update();
}

void Trackbar::ClearSelection() { SetSelection(0, -1); }

void Trackbar::OnAction(int action) {
    switch (action) {
        case SliderSingleStepAdd: emit Scrolled(ScrollCode::LineDown); break;
        case SliderSingleStepSub: emit Scrolled(ScrollCode::LineUp); break;
        case SliderPageStepAdd: emit Scrolled(ScrollCode::PageDown); break;
        case SliderPageStepSub: emit Scrolled(ScrollCode::PageUp); break;
        case SliderToMinimum: emit Scrolled(ScrollCode::Top); break;
        case SliderToMaximum: emit Scrolled(ScrollCode::Bottom); break;
        case SliderMove:
            // Moves also arise when the position is set without a drag; only a held thumb counts
            // as tracking.
            if (isSliderDown()) emit Scrolled(ScrollCode::ThumbTrack);
            break;
        default: break;
    }
}

// Keys move a horizontal trackbar as a trackbar does: Left/Up and PageUp towards the minimum.
void Trackbar::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: action = SliderSingleStepSub; break;
        case Qt::Key_Right:
        case Qt::Key_Down: action = SliderSingleStepAdd; break;
        case Qt::Key_PageUp: action = SliderPageStepSub; break;
        case Qt::Key_PageDown: action = SliderPageStepAdd; break;
        case Qt::Key_Home: action = SliderToMinimum; break;
        case Qt::Key_End: action = SliderToMaximum; break;
        default: QSlider::keyPressEvent(event); return;
    }
    // Remembered so that the matching release can end the scroll. If a second key goes down
    // meanwhile, it replaces the first, and only its release sends EndScroll.
    m_keyHeld = event->key();
    triggerAction(action);
    event->accept();
}

void Trackbar::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == m_keyHeld && m_keyHeld != 0) {
        // A held key sends repeated releases as well; they are swallowed so that EndScroll comes
        // once, at the real release. The test against 0 above keeps out events with no known key.
        if (!event->isAutoRepeat()) {
            m_keyHeld = 0;
            emit Scrolled(ScrollCode::EndScroll);
        }
        event->accept();
        return;
    }
    QSlider::keyReleaseEvent(event);
}

void Trackbar::mousePressEvent(QMouseEvent* event) {
    m_mousePressed = true;
    QSlider::mousePressEvent(event);
}

void Trackbar::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first: it emits sliderReleased for a dragged thumb, so ThumbPosition
    // arrives before EndScroll.
    QSlider::mouseReleaseEvent(event);
    if (m_mousePressed) {
        m_mousePressed = false;
        emit Scrolled(ScrollCode::EndScroll);
    }
}

void Trackbar::wheelEvent(QWheelEvent* event) {
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // One event is one step however far the wheel turned; a positive delta goes towards the
    // minimum. A wheel has no release, so EndScroll follows at once.
    triggerAction(delta > 0 ? SliderSingleStepSub : SliderSingleStepAdd);
    emit Scrolled(ScrollCode::EndScroll);
    event->accept();
}

// Gives the x of the thumb's centre at a value. With a groove from 0, 200 wide, a handle of 10 and
// a range of 0 to 100, value 50 gives 0 + 5 + 95 = 100.
int Trackbar::PixelOfValue(const QRect& groove, int handleLength, int value) const {
    const int span = std::max(0, groove.width() - handleLength);
    const int clamped = std::clamp(value, minimum(), maximum());
    return groove.left() + handleLength / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), clamped, span);
}

// A trackbar's look: a thin sunken channel, the selection as a band inside it with a tick below
// each end, then the thumb. The channel is drawn here rather than by the style, because styles
// fill the groove up to the thumb, which would read as a selection.
void Trackbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int middle = groove.center().y();
    // The channel reaches 2 pixels beyond the thumb's centre at either end, so a selection over
    // the full range stays inside it.
    const QRect channel(QPoint(groove.left() + handle.width() / 2 - 2, middle - 2),
                        QPoint(groove.right() - handle.width() / 2 + 2, middle + 2));
    qDrawShadePanel(&painter, channel, palette(), true, 1, &palette().brush(QPalette::Base));

    if (HasSelection() && maximum() > minimum()) {
        const int from = PixelOfValue(groove, handle.width(), m_selectionStart);
        const int to = PixelOfValue(groove, handle.width(), m_selectionEnd);
        // A rectangle made from two points includes both, so a selection with equal ends is still
        // one pixel wide.
        painter.fillRect(QRect(QPoint(from, middle - 1), QPoint(to, middle)),
                         palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::WindowText));
        // Ticks are three rows tall. In a low control they move up, so that they end at height() -
        // 2 at the latest.
        const int tickTop = std::min(height() - 4, channel.bottom() + 3);
        painter.drawLine(from, tickTop, from, tickTop + 2);
        painter.drawLine(to, tickTop, to, tickTop + 2);
    }

    // Only the thumb is left to the style; with the groove included, it would paint over the
    // channel and the band.
    option.subControls = QStyle::SC_SliderHandle;
    option.activeSubControls = isSliderDown() ? QStyle::SC_SliderHandle : QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    if (m_sunkenEdge) qDrawWinPanel(&painter, rect(), palette(), true, nullptr);
}

}  // namespace ui
