#include "tessaly/main_dlg.h"

#include "core/geometry/geometry.h"
#include "core/session/adjustments.h"
#include "core/session/view_texts.h"
#include "tessaly/main_dlg_template.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

// The pictures live in a static library; their resource registration must be pulled in by name.
static void InitTessalyWindowResources() { Q_INIT_RESOURCE(tessaly_window); }

namespace tessaly {
namespace {

// Registers the pictures before the base class reads the cursor from them.
QCursor MoveCursor() {
    InitTessalyWindowResources();
    return ui::LoadCursorResource(TessalyCursors(), IDC_MOVE_CURSOR);
}

// A colour value keeps red in its low byte.
QColor ToQColor(ImgColorRef colour) {
    return QColor(IMG_GET_R(colour), IMG_GET_G(colour), IMG_GET_B(colour));
}

}  // namespace

CMainDlg::CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent)
    : ui::SessionWindow(session, pictures, MainDlgTemplate(), MoveCursor(), parent) {
    setWindowTitle(QStringLiteral("Tessaly"));
    ConnectControls();
}

void CMainDlg::ConnectControls() {
    ConnectSharedControls();
    auto button = [this](int id) { return m_controls.Get<QPushButton>(id); };
    connect(button(IDC_ABOUT), &QPushButton::clicked, this, [this] {
        if (onAbout) onAbout(*this);
    });
    connect(button(IDC_COLOR), &QPushButton::clicked, this, [this] { ChooseMatteColour(); });
    connect(button(IDC_BEST_NO_PADDING), &QPushButton::clicked, this,
            [this] { Apply([this] { return Act(core::SetBestSizeNoPadding); }); });
    connect(button(IDC_BEST_NO_CROPPING), &QPushButton::clicked, this,
            [this] { Apply([this] { return Act(core::SetBestSizeNoCropping); }); });
}

// ---- Start-up ----------------------------------------------------------------------------

// No title is set and no tip is shown; in hosted mode the matte stays the command line's.
bool CMainDlg::OnInitDialog() {
    StartWindow(TessalyIcons(), MainDlgToolTips(), TessalyStrings());
    if (!m_session.mode.m_bStandalone) {
        auto* color = m_controls.Get<QPushButton>(IDC_COLOR);
        color->setVisible(false);
        color->setEnabled(false);
    }
    return true;
}

void CMainDlg::InitControls() {
    InitSharedControls(TessalyIcons());
    SetButtonIcon(IDC_BEST_NO_PADDING, TessalyIcons(), IDI_BEST_NO_PADDING);
    SetButtonIcon(IDC_BEST_NO_CROPPING, TessalyIcons(), IDI_BEST_NO_CROPPING);
    if (m_session.mode.m_nInterfaceMode == 4) {
        m_controls.Find(IDC_ROTATE_RIGHT)->setVisible(false);
        m_controls.Find(IDC_ROTATE_LEFT)->setVisible(false);
    }
    ReflectSession();
    SizeOutputView();
}

// ---- Reflecting the session --------------------------------------------------------------

void CMainDlg::ReflectSession() {
    const core::ImageSession& s = m_session;
    ReflectSharedControls(core::SquareOutputInfoText(s));
    // The size controls belong to standalone mode; hosted mode keeps the command line's N.
    for (const int id : {int(IDC_SIZE_SLIDER), int(IDC_SIZE_EDIT), int(IDC_SIZE_LABEL)})
        m_controls.Find(id)->setVisible(s.mode.m_bStandalone);
    // Padding, and so a matte to choose, comes only above zoom 80.
    if (s.mode.m_bStandalone && !s.mode.m_bBatch)
        m_controls.Find(IDC_COLOR)->setEnabled(s.geometry.m_bMatteEnabled);
    // Fitting the longer side equals filling the shorter one for a square source.
    m_controls.Find(IDC_BEST_NO_CROPPING)
        ->setVisible(s.source.m_nSrcWidth != s.source.m_nSrcHeight);
}

void CMainDlg::SizeOutputView() {
    const core::Size size = core::SquareOutputViewControlSize(m_session);
    m_outputView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

// ---- Painting: the views the last change rendered; a paint renders nothing. ---------------

void CMainDlg::PaintOriginalView(QPainter& painter, const QRect& inner) {
    DrawOriginalView(painter, inner, m_session.view.m_pOriginalView,
                     m_session.geometry.m_nViewWidth, m_session.geometry.m_nViewHeight);
}

// The matte fills the square when the rendition leaves part of it; the rendition sits inside.
void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    const core::Point at = m_session.view.m_ptOutputViewAt;
    if (at.x != 0 || at.y != 0) painter.fillRect(inner, ToQColor(m_session.adjustments.m_crColor));
    const core::PixelBuffer& pixels = m_session.view.m_pOutputView;
    if (pixels)
        ui::DrawRgb(painter, pixels.data(), pixels.width, pixels.height,
                    inner.topLeft() + QPoint(at.x, at.y));
}

// ---- Commands ----------------------------------------------------------------------------

// Open starts in no particular folder and remembers none; the new picture starts unturned.
void CMainDlg::OnOpen() {
    const QStringList paths = ChooseOpenFiles({}, false);
    if (paths.isEmpty()) return;
    Act(core::ResetRotation);
    LoadInteractive(paths.front());
}

// Save offers JPEG every time and starts in no particular folder; the type chosen is for that save.
core::SaveDialogRequest CMainDlg::MakeSaveRequest() const {
    return core::MakeOneTimeSaveDialogRequest();
}

core::Error CMainDlg::SaveChosenFile(const core::SaveDialogChoice& choice) {
    return RunLong(core::SaveOutputOnce, choice);
}

void CMainDlg::ChooseMatteColour() {
    const QColor initial = ToQColor(m_session.adjustments.m_crColor);
    std::optional<QColor> chosen;
    if (chooseColour) {
        chosen = chooseColour(initial);
    } else {
        const QColor picked = QColorDialog::getColor(initial, this);
        if (picked.isValid()) chosen = picked;
    }
    if (!chosen) return;
    const ImgColorRef colour = IMG_RGB(chosen->red(), chosen->green(), chosen->blue());
    Apply([this, colour] { return Act(core::SetMatteColour, colour); });
}

}  // namespace tessaly
