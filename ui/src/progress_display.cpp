#include "ui/progress_display.h"

#include <QLabel>
#include <QProgressBar>

namespace ui {

ProgressDisplay::ProgressDisplay(QLabel* status, QLabel* replaced, QProgressBar* bar)
    : m_status(status), m_replaced(replaced), m_bar(bar) {}

namespace {

// A display frame: the bar's advance is painted no more often than this.
constexpr qint64 kFrameMilliseconds = 16;

}  // namespace

void ProgressDisplay::Show(int percent, int threshold, const QString& status) {
    if (m_status == nullptr || m_replaced == nullptr || m_bar == nullptr) return;
    // The library reports often (a row at a time); paint only what changes, and the bar's
    // advance once per frame: a render of a few milliseconds otherwise paints it a hundred times.
    const bool moved =
        m_bar->value() != percent &&
        (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kFrameMilliseconds);
    const bool wasShowing = !m_bar->isHidden();
    const QString previousStatus = m_status->text();
    m_bar->setValue(percent);
    if (percent >= threshold) {
        m_status->clear();
        m_status->hide();
        m_replaced->show();
        m_bar->hide();
    } else if (percent < 2) {
        m_status->setText(status);
        m_replaced->hide();
        m_status->show();
        m_bar->show();
    }
    if (moved || wasShowing != !m_bar->isHidden() || previousStatus != m_status->text())
        RepaintNow();
}

// Paints the area of all three controls, and the parent under the hidden ones, immediately.
void ProgressDisplay::RepaintNow() {
    QWidget* parent = m_bar->parentWidget();
    if (parent == nullptr || !parent->isVisible()) return;
    const QRect area = m_status->geometry() | m_replaced->geometry() | m_bar->geometry();
    parent->repaint(area);
    m_sinceRepaint.start();
}

}  // namespace ui
