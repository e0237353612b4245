// Another program's window as the owner of ours. Wrapping a native window needs a platform that
// can (run under Xvfb with -platform xcb); elsewhere those cases skip.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

#include "platform/qt_message_box.h"
#include "platform/qt_native_owner.h"

namespace {

bool CanWrapNativeWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Calls `answer` with the message box once it is shown modally.
void WhenBoxOpens(std::function<void(QMessageBox*)> answer, int triesLeft = 1000) {
    QTimer::singleShot(5, qApp, [answer = std::move(answer), triesLeft]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box != nullptr && box->isVisible()) {
            answer(box);
        } else if (triesLeft > 0) {
            WhenBoxOpens(std::move(answer), triesLeft - 1);
        } else {
            qWarning("the message box never opened");
        }
    });
}

}  // namespace

class QtNativeOwnerTest : public QObject {
    Q_OBJECT

private slots:
    void noOwnerLeavesTheWidgetAlone() {
        QWidget widget;
        QVERIFY(platform::AttachNativeOwner(widget, 0) == nullptr);
        QVERIFY(widget.windowHandle() == nullptr);
    }

    void ownerBecomesTransientParentThroughTheReturnedWrapper() {
        if (!CanWrapNativeWindows()) QSKIP("needs the xcb platform");
        QWidget owner;  // stands for the other program's window
        const WId ownerId = owner.winId();
        QWidget widget;
        std::unique_ptr<QWindow> wrapper = platform::AttachNativeOwner(widget, ownerId);
        QVERIFY(wrapper != nullptr);
        QCOMPARE(wrapper->winId(), ownerId);
        QVERIFY(widget.windowHandle() != nullptr);
        QCOMPARE(widget.windowHandle()->transientParent(), wrapper.get());
    }

    // Each box shown over a native owner wraps that window once; the wrapper goes with the box.
    void messageBoxLeavesNoWrapperOfItsOwner() {
        if (!CanWrapNativeWindows()) QSKIP("needs the xcb platform");
        QWidget owner;  // never shown, so the box has no active window of ours to belong to
        const WId ownerId = owner.winId();
        const qsizetype windowsBefore = QGuiApplication::allWindows().size();

        platform::QtMessageBoxPresenter presenter;
        platform::MessageBoxRequest request{"Caption", "Text", platform::MessageButtons::OkCancel,
                                            platform::MessageIcon::None, ownerId};
        for (int box = 0; box < 2; ++box) {
            WId transientParent = 0;
            WhenBoxOpens([&](QMessageBox* shown) {
                if (QWindow* parent = shown->windowHandle()->transientParent())
                    transientParent = parent->winId();
                shown->button(QMessageBox::Cancel)->click();
            });
            QCOMPARE(presenter.Show(request), platform::MessageAnswer::Cancel);
            QCOMPARE(transientParent, ownerId);
        }
        QCOMPARE(QGuiApplication::allWindows().size(), windowsBefore);
    }
};

QTEST_MAIN(QtNativeOwnerTest)
#include "platform_qt_native_owner_test.moc"
