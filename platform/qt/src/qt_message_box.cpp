/*
 * Shows message requests as modal Qt boxes, once InstallQtMessageBoxes has registered the
 * presenter with the shared message box code. Show translates buttons and icon to Qt's values,
 * runs the box and translates the pressed button back. Without a widget application or a visible
 * screen it prints the request instead, so an unattended run doesn't wait for a click.
 */
#include "platform/qt_message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include <memory>

#include "platform/qt_native_owner.h"

namespace platform {
namespace {

QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok: break;
    }
    // Reached for Ok and for a value outside the enumeration, so the box has at least one button.
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer FromQt(int button) {
    switch (button) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        // Ok and any button value not listed above end here.
        default: return MessageAnswer::Ok;
    }
}

// The offscreen and minimal platforms have no screen a person could look at.
bool HasVisibleDisplay() {
    // Widgets need a QApplication; a plain QCoreApplication or QGuiApplication fails this cast, as
    // does having no application object.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

}  // namespace

MessageAnswer QtMessageBoxPresenter::Show(const MessageBoxRequest& request) {
    if (!HasVisibleDisplay()) return PrintMessageBox(request);
    // Declared before the box so that it is destroyed after it.
    std::unique_ptr<QWindow> nativeOwner;
    QMessageBox box(ToQt(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), ToQt(request.buttons),
                    QApplication::activeWindow());
    // A window of this program wins over the native owner: the box is its child then.
    if (QApplication::activeWindow() == nullptr)
        nativeOwner = AttachNativeOwner(box, static_cast<WId>(request.owner));
    // exec blocks until the box is closed; the native owner's wrapper has to live that long, since
    // the box's window refers to it.
    return FromQt(box.exec());
}

void InstallQtMessageBoxes() {
    // The registration keeps only a pointer, so the presenter must outlive this call. Calling
    // again registers the same object.
    static QtMessageBoxPresenter presenter;
    SetMessageBoxPresenter(&presenter);
}

}  // namespace platform
