// CPreviewDlg: the Preview window. Shows the main window's full-size rendition of the output
// (m_pPreviewImage) unscaled, in a window sized to it but kept within the screen, with scroll
// bars when it does not fit and the picture centred along an axis where it is smaller.
#pragma once

#include "core/pipeline/preview_scroll.h"
#include "core/session/image_session.h"

#include <QDialog>
#include <QImage>

class QAbstractScrollArea;
class QScrollBar;

namespace trimora {

class CPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the session's m_pPreviewImage in OnInitDialog; the dialog keeps a copy of its own.
    explicit CPreviewDlg(const core::ImageSession& session, QWidget* parent = nullptr);
    ~CPreviewDlg() override;

    // The icon, the picture copied, the window sized and centred, the scroll ranges set. False,
    // with the window left empty, when the session has no rendition or no memory for the copy.
    bool OnInitDialog();

    // What the window is sized against; the primary screen's available area unless set before
    // OnInitDialog.
    void SetScreen(const core::PreviewScreen& screen) { m_screen = screen; }
    const core::PreviewScreen& Screen() const { return m_screen; }

    const QImage& Image() const { return m_image; }
    QScrollBar* HorizontalBar() const;
    QScrollBar* VerticalBar() const;
    // The client area: the room inside the sunken edge, less the bars shown.
    QSize ClientSize() const;

    // One scroll request to the horizontal or the vertical bar, as the bars and keys send them.
    void OnScroll(Qt::Orientation bar, core::PreviewScroll request, int thumb = 0);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ConnectBar(Qt::Orientation orientation);
    void SetScrollRanges();

    const core::ImageSession& m_session;
    QAbstractScrollArea* m_area = nullptr;
    core::PreviewScreen m_screen;
    QImage m_image;  // the dialog's own copy of the picture
};

}  // namespace trimora
