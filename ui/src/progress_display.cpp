#include "ui/progress_display.h"

#include <QLabel>
#include <QProgressBar>

namespace ui {

ProgressDisplay::ProgressDisplay(QLabel* status, QLabel* replaced, QProgressBar* bar)
    : status_(status), replaced_(replaced), bar_(bar) {}

void ProgressDisplay::Show(int percent, int threshold, const QString& status) {
    if (status_ == nullptr || replaced_ == nullptr || bar_ == nullptr) return;
    // The library reports often (a row at a time); paint only what changes.
    const bool moved = bar_->value() != percent;
    const bool wasShowing = !bar_->isHidden();
    const QString previousStatus = status_->text();
    bar_->setValue(percent);
    if (percent >= threshold) {
        status_->clear();
        status_->hide();
        replaced_->show();
        bar_->hide();
    } else if (percent < 2) {
        status_->setText(status);
        replaced_->hide();
        status_->show();
        bar_->show();
    }
    if (moved || wasShowing != !bar_->isHidden() || previousStatus != status_->text()) RepaintNow();
}

// Paints the area of all three controls, and the parent under the hidden ones, immediately.
void ProgressDisplay::RepaintNow() {
    QWidget* parent = bar_->parentWidget();
    if (parent == nullptr || !parent->isVisible()) return;
    const QRect area = status_->geometry() | replaced_->geometry() | bar_->geometry();
    parent->repaint(area);
}

}  // namespace ui
