// The progress display of a window: a status word and a progress bar that stand in place of a
// label while a long operation runs. Work on the user-interface thread keeps the event loop
// waiting, so changes are painted at once (repaint), not when the event loop next runs: each
// change of what is shown, and the bar's advance at most once per display frame.
#pragma once

#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;

namespace ui {

class ProgressDisplay {
public:
    // `status` is the status word, `replaced` the label it stands in for, `bar` the progress bar.
    ProgressDisplay(QLabel* status, QLabel* replaced, QProgressBar* bar);

    // Sets the bar to `percent`; at or above `threshold` the status word is emptied and hidden,
    // the label shown and the bar hidden; below 2 the status word shows `status`, the label is
    // hidden and the status word and bar are shown; in between nothing else changes.
    void Show(int percent, int threshold, const QString& status);

private:
    void RepaintNow();

    QLabel* m_status;
    QLabel* m_replaced;
    QProgressBar* m_bar;
    QElapsedTimer m_sinceRepaint;
};

}  // namespace ui
