#include "platform/qt_native_owner.h"

#include <QWidget>

namespace platform {

std::unique_ptr<QWindow> AttachNativeOwner(QWidget& widget, WId owner) {
    if (owner == 0) return nullptr;
    std::unique_ptr<QWindow> wrapper(QWindow::fromWinId(owner));
    if (wrapper == nullptr || wrapper->handle() == nullptr) return nullptr;
    widget.winId();  // the widget needs its native window before that can have a parent
    QWindow* window = widget.windowHandle();
    if (window == nullptr) return nullptr;
    window->setTransientParent(wrapper.get());
    return wrapper;
}

}  // namespace platform
