#include "main_dlg.h"

#include "core/adjustments.h"
#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/output_pipeline.h"
#include "core/view_texts.h"
#include "main_dlg_template.h"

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

void SetPercent(const ui::DialogControls& controls, int id, int percent) {
    controls.Get<QLabel>(id)->setText(QString::fromStdString(core::PercentText(percent)));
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
            [this] { Apply([this] { return core::SetBestSizeNoPadding(m_session); }); });
    connect(button(IDC_BEST_NO_CROPPING), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::SetBestSizeNoCropping(m_session); }); });
}

// ---- Start-up ----------------------------------------------------------------------------

bool CMainDlg::OnInitDialog() {
    setWindowIcon(ui::LoadIconResource(TessalyIcons(), IDR_MAINFRAME));
    InitControls();
    OpenFirstImage();
    const bool hosted = !m_session.m_bStandalone;
    if (hosted) m_controls.Get<QPushButton>(IDC_COLOR)->setVisible(false);

    InitControls();
    m_session.Geometry().ApplyOutputSizeRule(m_session);
    ReflectSession();
    for (const int id : {int(IDC_COLOR), int(IDC_OPEN), int(IDC_SAVE)})
        m_controls.Get<QPushButton>(id)->setEnabled(!hosted);

    SetStarted();
    InstallToolTips(MainDlgToolTips(), TessalyStrings());

    if (!hosted) {
        Apply([this] { return core::UpdateOutputSize(m_session); });
        m_controls.Get<QPushButton>(IDCANCEL)->setText(QStringLiteral("Exit"));
    }
    return true;
}

void CMainDlg::InitControls() {
    SetButtonIcon(IDC_ZOOM_IN, TessalyIcons(), IDI_ZOOM_IN);
    SetButtonIcon(IDC_ZOOM_OUT, TessalyIcons(), IDI_ZOOM_OUT);
    SetButtonIcon(IDC_ROTATE_RIGHT, TessalyIcons(), IDI_ROTATE_RIGHT);
    SetButtonIcon(IDC_ROTATE_LEFT, TessalyIcons(), IDI_ROTATE_LEFT);
    SetButtonIcon(IDC_BEST_NO_PADDING, TessalyIcons(), IDI_BEST_NO_PADDING);
    SetButtonIcon(IDC_BEST_NO_CROPPING, TessalyIcons(), IDI_BEST_NO_CROPPING);
    if (m_session.m_nInterfaceMode == 4) {
        m_controls.Find(IDC_ROTATE_RIGHT)->setVisible(false);
        m_controls.Find(IDC_ROTATE_LEFT)->setVisible(false);
    }
    m_blurSlider->SetRange(0, 20);
    m_blurSlider->SetPageSize(2);
    m_zoomSlider->SetRange(0, 100);
    m_zoomSlider->SetPageSize(10);
    m_controls.Get<QProgressBar>(IDC_PROGRESS)->setRange(0, 100);
    ReflectSession();
    SizeOutputView();
}

// ---- Reflecting the session --------------------------------------------------------------

void CMainDlg::ReflectSession() {
    const core::ImageSession& s = m_session;
    m_zoomSlider->SetPosition(s.m_nZoom);
    m_zoomSlider->SetSelection(0, s.m_nZoomMark);
    m_sizeSlider->SetRange(s.m_sizeSlider.minimum, s.m_sizeSlider.maximum);
    m_sizeSlider->SetPageSize(s.m_sizeSlider.pageSize);
    m_sizeSlider->SetPosition(s.m_sizeSlider.position);
    if (const QString size = QString::number(s.m_nOutputSize); m_sizeEdit->text() != size)
        m_sizeEdit->setText(size);
    // The size controls belong to standalone mode; hosted mode keeps the command line's N.
    for (const int id : {int(IDC_SIZE_SLIDER), int(IDC_SIZE_EDIT), int(IDC_SIZE_LABEL)})
        m_controls.Find(id)->setVisible(s.m_bStandalone);
    m_blurSlider->SetPosition(s.m_nBlurPos);
    SetPercent(m_controls, IDC_SMOOTH_PERCENT, s.m_nSmoothAmount);
    SetPercent(m_controls, IDC_SHARPEN_PERCENT, s.m_nSharpenAmount);
    // Padding, and so a matte to choose, comes only above zoom 80.
    if (s.m_bStandalone && !s.m_bBatch)
        m_controls.Find(IDC_COLOR)->setEnabled(s.m_bMatteEnabled);
    // Fitting the longer side equals filling the shorter one for a square source.
    m_controls.Find(IDC_BEST_NO_CROPPING)->setVisible(s.m_nSrcWidth != s.m_nSrcHeight);
    ui::SetFittedText(m_controls.Find(IDC_ORIGINAL_INFO),
                      QString::fromStdString(core::OriginalInfoText(s)));
    ui::SetFittedText(m_controls.Find(IDC_OUTPUT_INFO),
                      QString::fromStdString(core::SquareOutputInfoText(s)));
}

void CMainDlg::SizeOutputView() {
    const core::Size size = core::SquareOutputViewControlSize(m_session);
    m_outputView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

// ---- Painting: both views are rendered anew on every paint; nothing is kept. --------------

void CMainDlg::PaintOriginalView(QPainter& painter, const QRect& inner) {
    const core::RenderResult view = core::RenderOriginalView(m_session);
    DrawOriginalView(painter, inner, view.pixels, m_session.m_nViewWidth, m_session.m_nViewHeight);
}

// The matte fill follows the padding in force when the paint starts; the render then places the
// preview inside the square.
void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    if (m_session.m_nPadX != 0 || m_session.m_nPadY != 0)
        painter.fillRect(inner, ToQColor(m_session.m_crColor));
    const core::RenderResult preview = core::RenderOutput(m_session, true);
    AddRenders(1);
    const core::PixelBuffer& pixels = preview.pixels;
    if (!pixels) return;
    const QPoint at = inner.topLeft() + QPoint(static_cast<int>(m_session.m_nPadX),
                                               static_cast<int>(m_session.m_nPadY));
    ui::DrawRgb(painter, pixels.data(), pixels.width, pixels.height, at);
}

// ---- Commands ----------------------------------------------------------------------------

// Open starts in no particular folder and remembers none; the new picture starts unturned.
void CMainDlg::OnOpen() {
    const QString path = ChooseOpenFile({});
    if (path.isEmpty()) return;
    core::ResetRotation(m_session);
    LoadInteractive(path);
}

core::Error CMainDlg::SaveChosenFile(const core::SaveDialogChoice& choice) {
    return core::SaveOutputOnce(m_session, choice);
}

void CMainDlg::ChooseMatteColour() {
    const QColor initial = ToQColor(m_session.m_crColor);
    std::optional<QColor> chosen;
    if (chooseColour) {
        chosen = chooseColour(initial);
    } else {
        const QColor picked = QColorDialog::getColor(initial, this);
        if (picked.isValid()) chosen = picked;
    }
    if (!chosen) return;
    const ImgColorRef colour = IMG_RGB(chosen->red(), chosen->green(), chosen->blue());
    Apply([this, colour] { return core::SetMatteColour(m_session, colour); });
}

}  // namespace tessaly
