#include "ui/static_link.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace ui {

CStaticLink::CStaticLink(QObject* parent) : QObject(parent) {}

bool CStaticLink::SubclassControl(QLabel* control) {
    if (control == nullptr || m_control != nullptr) return false;
    m_control = control;
    control->installEventFilter(this);
    ApplyLook();
    return true;
}

bool CStaticLink::IsTextStatic() const {
    return m_control != nullptr && m_control->pixmap().isNull() && m_control->picture().isNull() &&
           m_control->movie() == nullptr;
}

void CStaticLink::ApplyLook() {
    // A picture keeps the colours and font of its dialog.
    if (!IsTextStatic()) return;
    if (!m_fontUnderlined) {
        m_fontUnderlined = m_control->font();
        m_fontUnderlined->setUnderline(true);
    }
    m_control->setFont(*m_fontUnderlined);
    QPalette palette = m_control->palette();
    palette.setColor(QPalette::WindowText, CurrentColor());
    m_control->setPalette(palette);
    m_control->update();
}

void CStaticLink::OnLinkClicked() {
    // One opener at a time: a second click while the first one starts would open it twice.
    if (m_bOpening) return;
    if (m_strTarget.isEmpty() && m_control != nullptr) m_strTarget = m_control->text();
    m_bOpening = true;
    // The answer may come after the link has gone with its dialog.
    OpenDone done = [link = QPointer<CStaticLink>(this)](bool opened) {
        if (link) link->OnOpened(opened);
    };
    if (m_services.open)
        m_services.open(m_strTarget, std::move(done));
    else
        OpenWithDesktop(QUrl::fromUserInput(m_strTarget), std::move(done));
}

void CStaticLink::OnOpened(bool opened) {
    m_bOpening = false;
    if (!opened) {
        if (m_services.beep) {
            m_services.beep();
        } else {
            QApplication::beep();
        }
        return;
    }
    m_bWasOpened = true;
    ApplyLook();
}

bool CStaticLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control) return QObject::eventFilter(watched, event);
    // A click is a press and a release of the left button, both over the control.
    if (event->type() == QEvent::MouseButtonPress) {
        m_bPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = m_bPressed && mouse->button() == Qt::LeftButton &&
                           m_control->rect().contains(mouse->position().toPoint());
        m_bPressed = false;
        if (click) OnLinkClicked();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
