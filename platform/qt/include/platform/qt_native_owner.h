// Another program's window (a native id: an X11 window id here) as the owner of one of ours.
#pragma once

#include <QWindow>

#include <memory>

class QWidget;

namespace platform {

// Makes the native window `owner` the transient parent of `widget`'s window (creating that
// window) and returns the QWindow that stands for the owner. The caller keeps it for as long as
// the widget is shown and destroys it after the widget. Null, and nothing done, for an owner of
// 0 or when the platform cannot wrap other programs' windows (offscreen, for one).
std::unique_ptr<QWindow> AttachNativeOwner(QWidget& widget, WId owner);

}  // namespace platform
