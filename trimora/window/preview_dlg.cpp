/*
 * Shows a rendered preview picture in a fixed-size dialog that scrolls when the picture does not
 * fit. The constructor builds the frame and measures the screen; OnInitDialog then copies the
 * picture from the session, sizes and places the window and sets the scroll ranges, so it has to
 * run before the dialog is shown. Mouse actions on the scroll bars and key presses both go through
 * core::PreviewScrollPosition, which decides the new position. The scroll area paints from the
 * dialog's own image at an offset derived from the bar values.
 */
#include "trimora/preview_dlg.h"

#include "core/errors/error_report.h"
#include "preview_dlg_template.h"
#include "trimora/main_dlg_template.h"
#include "ui/resources.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <cstring>

namespace trimora {
namespace {

// The window's client: a sunken 2-pixel edge around the picture and the two scroll bars, each
// shown only while its range is more than 0..0.
class PreviewArea final : public QAbstractScrollArea {
public:
    // Keeps a reference to the dialog's image, which is still null at this point. The picture
    // assigned later in OnInitDialog is seen without telling the area about it.
    PreviewArea(const QImage& image, QWidget* parent)
        : QAbstractScrollArea(parent), m_image(image) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
        viewport()->setBackgroundRole(QPalette::Window);
        viewport()->setAutoFillBackground(true);
        // A thumb moves the picture when it is let go, not while it is dragged.
        horizontalScrollBar()->setTracking(false);
        verticalScrollBar()->setTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Without a picture just the filled background shows.
        if (m_image.isNull()) return;
        QPainter painter(viewport());
        painter.drawImage(QPoint(Offset(Qt::Horizontal), Offset(Qt::Vertical)), m_image);
    }

    // Pixels move with a scroll only along an axis where the picture overflows; elsewhere it
    // stays centred.
    void scrollContentsBy(int dx, int dy) override {
        // With a picture 300 pixels wide in a client 400 wide, dx becomes 0: the picture is
        // centred on that axis, and shifting its pixels would leave them out of step with what
        // paintEvent draws.
        const QSize client = viewport()->size();
        if (m_image.width() < client.width()) dx = 0;
        if (m_image.height() < client.height()) dy = 0;
        if (dx != 0 || dy != 0) viewport()->scroll(dx, dy);
    }

    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        // The page step sets the length of the thumb in relation to the range. The range itself is
        // set by the dialog in SetScrollRanges.
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
    }

    // The window's keys are the dialog's.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->ignore(); }

private:
    // Collects viewport extent, picture extent and bar value for one axis, so that both axes share
    // the same offset rule.
    int Offset(Qt::Orientation axis) const {
        const bool h = axis == Qt::Horizontal;
        return core::PreviewDrawOffset(
            h ? viewport()->width() : viewport()->height(), h ? m_image.width() : m_image.height(),
            h ? horizontalScrollBar()->value() : verticalScrollBar()->value());
    }

    const QImage& m_image;
};

core::PreviewScroll RequestOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return core::PreviewScroll::LineUp;
        case QAbstractSlider::SliderSingleStepAdd: return core::PreviewScroll::LineDown;
        case QAbstractSlider::SliderPageStepSub: return core::PreviewScroll::PageUp;
        case QAbstractSlider::SliderPageStepAdd: return core::PreviewScroll::PageDown;
        // With tracking off a move arrives only when the thumb is let go (or the wheel turns).
        case QAbstractSlider::SliderMove: return core::PreviewScroll::ThumbPosition;
        // Includes the jumps to minimum and maximum, which have no request of their own here.
        default: return core::PreviewScroll::Other;
    }
}

// Falls back to 640 x 480 at the origin when there is no primary screen, so the placement still
// has an area to work with.
QRect AvailableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

}  // namespace

CPreviewDlg::CPreviewDlg(const core::ImageSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kPreviewCaption));
    ui::BuildDialogControls(this, PreviewDlgTemplate(), ui::DialogUnits::ForScreen());
    // The area has to exist before ConnectBar and the bar measurements below, since both reach the
    // scroll bars through m_area.
    m_area = new PreviewArea(m_image, this);
    m_area->setGeometry(rect());
    ConnectBar(Qt::Horizontal);
    ConnectBar(Qt::Vertical);

    // A full-screen window's client area: the available area less a caption.
    const QRect available = AvailableArea();
    m_screen.fullWidth = available.width();
    m_screen.fullHeight = available.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight);
    m_screen.vScrollWidth = VerticalBar()->sizeHint().width();
    m_screen.hScrollHeight = HorizontalBar()->sizeHint().height();
}

CPreviewDlg::~CPreviewDlg() = default;

QScrollBar* CPreviewDlg::HorizontalBar() const { return m_area->horizontalScrollBar(); }
QScrollBar* CPreviewDlg::VerticalBar() const { return m_area->verticalScrollBar(); }

// Takes the bar sizes measured in the constructor off the area inside the frame. With 400 pixels
// inside the frame and a visible vertical bar 17 wide, the client is 383 wide. isVisibleTo also
// answers properly while the dialog itself is still hidden, as it is during OnInitDialog.
QSize CPreviewDlg::ClientSize() const {
    QSize client = m_area->contentsRect().size();
    if (VerticalBar()->isVisibleTo(m_area)) client.rwidth() -= m_screen.vScrollWidth;
    if (HorizontalBar()->isVisibleTo(m_area)) client.rheight() -= m_screen.hScrollHeight;
    return client;
}

// Needs the rendition to be in the session already. On false no picture is set and the window
// keeps its template size; CPreviewDlg can still be shown, but empty.
bool CPreviewDlg::OnInitDialog() {
    setWindowIcon(ui::LoadIconResource(TrimoraPictures(), IDR_MAINFRAME));
    const core::PixelBuffer& rendition = m_session.view.m_pPreviewImage;
    const unsigned width = rendition.width, height = rendition.height;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // The zero tests come first because rowBytes is the divisor. Dividing avoids a product that
    // could overflow: at 100 x 50 a row takes 300 bytes, and a buffer of 14999 bytes holds 49 full
    // rows and is refused.
    if (!rendition || width == 0 || height == 0 || rendition.size / rowBytes < height) return false;

    // The copy is the dialog's own: the main window frees its rendition once the window closes.
    m_image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (m_image.isNull()) {
        core::ReportError(m_session.Title(), core::Error::OutOfMemory());
        return false;
    }
    // Copied row by row because QImage pads its lines to 4 bytes while the source rows are packed:
    // a picture 5 pixels wide has 15 bytes per source row but 16 per QImage line.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(m_image.scanLine(static_cast<int>(y)), rendition.data() + y * rowBytes,
                    rowBytes);

    const core::PreviewPlacement place =
        core::PreviewWindowPlacement(m_screen, m_image.width(), m_image.height());
    // The order matters: the area takes its geometry from the resized dialog, and SetScrollRanges
    // measures that area.
    setFixedSize(place.width, place.height);
    m_area->setGeometry(rect());
    move(AvailableArea().topLeft() + QPoint(place.x, place.y));
    SetScrollRanges();
    update();
    return true;
}

// A bar whose range becomes 0..0 disappears, which changes the client size, so the current
// visibility of both bars is passed along with the measurements.
void CPreviewDlg::SetScrollRanges() {
    const QSize client = ClientSize();
    const core::PreviewScrollRanges ranges = core::ComputePreviewScrollRanges(
        m_screen, client.width(), client.height(), HorizontalBar()->isVisibleTo(m_area),
        VerticalBar()->isVisibleTo(m_area), m_image.width(), m_image.height());
    VerticalBar()->setRange(0, ranges.vertical);
    HorizontalBar()->setRange(0, ranges.horizontal);
}

void CPreviewDlg::ConnectBar(Qt::Orientation orientation) {
    QScrollBar* bar = orientation == Qt::Horizontal ? HorizontalBar() : VerticalBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, orientation](int action) {
        const QSize client = ClientSize();
        const int extent = orientation == Qt::Horizontal ? client.width() : client.height();
        // Qt emits actionTriggered after moving the slider position but before changing the value.
        // bar->value() is thus still the old position, and what is set here replaces Qt's own step
        // before the value follows it.
        bar->setSliderPosition(core::PreviewScrollPosition(RequestOf(action), extent, bar->value(),
                                                           bar->maximum(), bar->sliderPosition()));
    });
}

// The path for the keyboard. It works like the bar handler but sets the value directly, since no
// slider action is under way; thumb is merely passed on.
void CPreviewDlg::OnScroll(Qt::Orientation orientation, core::PreviewScroll request, int thumb) {
    QScrollBar* bar = orientation == Qt::Horizontal ? HorizontalBar() : VerticalBar();
    const QSize client = ClientSize();
    const int extent = orientation == Qt::Horizontal ? client.width() : client.height();
    const int position =
        core::PreviewScrollPosition(request, extent, bar->value(), bar->maximum(), thumb);
    if (position != bar->value()) bar->setValue(position);
}

void CPreviewDlg::keyPressEvent(QKeyEvent* event) {
    using core::PreviewScroll;
    switch (event->key()) {
        case Qt::Key_PageUp:
        // Home and End move by one page, just as Page Up and Page Down do, not to the ends of the
        // picture.
        case Qt::Key_Home: OnScroll(Qt::Vertical, PreviewScroll::PageUp); break;
        case Qt::Key_PageDown:
        case Qt::Key_End: OnScroll(Qt::Vertical, PreviewScroll::PageDown); break;
        case Qt::Key_Up: OnScroll(Qt::Vertical, PreviewScroll::LineUp); break;
        case Qt::Key_Down: OnScroll(Qt::Vertical, PreviewScroll::LineDown); break;
        case Qt::Key_Left: OnScroll(Qt::Horizontal, PreviewScroll::LineUp); break;
        case Qt::Key_Right: OnScroll(Qt::Horizontal, PreviewScroll::LineDown); break;
        // Other keys keep the QDialog behaviour, such as Escape closing the window, and skip the
        // accept below.
        default: QDialog::keyPressEvent(event); return;
    }
    event->accept();
}

// Letting go of Right or Down scrolls one more line; a held key's repeats count as one press
// each but only the final release counts.
void CPreviewDlg::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && event->key() == Qt::Key_Right) {
        OnScroll(Qt::Horizontal, core::PreviewScroll::LineDown);
    } else if (!event->isAutoRepeat() && event->key() == Qt::Key_Down) {
        OnScroll(Qt::Vertical, core::PreviewScroll::LineDown);
    } else {
        QDialog::keyReleaseEvent(event);
        return;
    }
    event->accept();
}

}  // namespace trimora
