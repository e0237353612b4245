// What a user does to a window in the Qt window tests: drop files from a file manager, answer a
// file dialog once it is open.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QList>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace test_support {

// Drops `urls` on `target` as a file manager does: the drag enters, then the drop follows.
inline void DropFiles(QWidget& target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF where(100, 100);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

// Answers the next modal dialog of type `Dialog` as a user does, once it is open (it may open
// after long work that runs while events go on).
template <typename Dialog>
void WhenModalOpens(const std::function<void(Dialog&)>& answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

// Answers the next modal file dialog as a user does, once it is open.
inline void WhenFileDialogOpens(const std::function<void(QFileDialog&)>& answer) {
    WhenModalOpens<QFileDialog>(answer);
}

}  // namespace test_support
