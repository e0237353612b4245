// CStaticLink: turns a static text control into a hyperlink. The text is underlined and blue
// until its target has been opened, purple afterwards; a click opens the target with the
// desktop's opener. When that fails the link beeps and stays as it was. A link on a static that
// shows a picture keeps the picture's look but still opens its target.
//
// The link object is separate from its control, which stays owned by its dialog: the dialog
// attaches (subclasses) a control it built from its template.
#pragma once

#include "ui/desktop_opener.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ui {

// How a link reaches the desktop; replaced in tests.
struct LinkServices {
    // Opens `target` and answers through `done`, now or later, with false when nothing could
    // open it. Empty: the desktop's opener.
    std::function<void(const QString& target, OpenDone done)> open;
    // The failure signal. Empty: the application's beep.
    std::function<void()> beep;
};

class CStaticLink : public QObject {
    Q_OBJECT
public:
    explicit CStaticLink(QObject* parent = nullptr);

    // Attaches the link to `control`: clicks reach the link, and a text control is drawn
    // underlined in the link's colour. False when `control` is null or a control is attached.
    bool SubclassControl(QLabel* control);
    QLabel* Control() const { return m_control; }

    void SetServices(LinkServices services) { m_services = std::move(services); }
    // What a click opens; when empty at the first click, the control's text is taken.
    void SetTarget(const QString& target) { m_strTarget = target; }
    const QString& Target() const { return m_strTarget; }
    bool WasOpened() const { return m_bWasOpened; }
    // The colour the link's text is drawn in now.
    QColor CurrentColor() const { return m_bWasOpened ? m_crVisited : m_crUnvisited; }

    // Opens the target as a click does. The colour changes, or the beep sounds, when the opener
    // answers; clicks before that are ignored.
    void OnLinkClicked();

    QColor m_crUnvisited{0, 0, 255};
    QColor m_crVisited{128, 0, 128};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A static showing text (no picture), which takes the link's font and colour.
    bool IsTextStatic() const;
    void ApplyLook();
    void OnOpened(bool opened);

    bool m_bWasOpened = false;
    QString m_strTarget;
    std::optional<QFont> m_fontUnderlined;
    QPointer<QLabel> m_control;
    LinkServices m_services;
    bool m_bPressed = false;
    bool m_bOpening = false;
};

}  // namespace ui
