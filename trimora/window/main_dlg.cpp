#include "main_dlg.h"

#include "core/adjustments.h"
#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/view_texts.h"
#include "main_dlg_template.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

// The pictures live in a static library; their resource registration must be pulled in by name.
static void InitTrimoraWindowResources() { Q_INIT_RESOURCE(trimora_window); }

namespace trimora {
namespace {

// Registers the pictures before the base class reads the cursor from them.
QCursor MoveCursor() {
    InitTrimoraWindowResources();
    return ui::LoadCursorResource(TrimoraPictures(), IDC_MOVE_CURSOR);
}

void SetPercent(const ui::DialogControls& controls, int id, int percent) {
    controls.Get<QLabel>(id)->setText(QString::fromStdString(core::PercentText(percent)));
}

}  // namespace

CMainDlg::CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent)
    : ui::SessionWindow(session, pictures, MainDlgTemplate(), MoveCursor(), parent) {
    m_lightSlider = m_controls.Get<ui::Trackbar>(IDC_LIGHT_SLIDER);
    m_autoUpdate = m_controls.Get<QCheckBox>(IDC_AUTO_UPDATE);
    ConnectControls();
}

void CMainDlg::ConnectControls() {
    ConnectSharedControls();
    AddSlider(IDC_LIGHT_SLIDER, &core::AdjustLightDark);
    const auto command = [this](int id, std::function<void(CMainDlg&)> CMainDlg::*handler) {
        connect(m_controls.Get<QPushButton>(id), &QPushButton::clicked, this, [this, handler] {
            if (this->*handler) (this->*handler)(*this);
        });
    };
    command(IDC_ABOUT, &CMainDlg::onAbout);
    command(IDC_TIPS, &CMainDlg::onTips);
    command(IDC_OPTIONS, &CMainDlg::onOptions);
    command(IDC_PREVIEW, &CMainDlg::onPreview);
    connect(m_autoUpdate, &QCheckBox::clicked, this, [this](bool checked) {
        Apply([this, checked] { return core::SetAutoUpdate(m_session, checked); });
    });
}

// ---- Start-up ----------------------------------------------------------------------------

bool CMainDlg::OnInitDialog() {
    setWindowIcon(ui::LoadIconResource(TrimoraPictures(), IDR_MAINFRAME));
    InitControls();
    OpenFirstImage();

    InitControls();
    m_session.Geometry().ApplyOutputSizeRule(m_session);
    ReflectSession();
    const bool hosted = !m_session.m_bStandalone;
    m_controls.Get<QPushButton>(IDC_OPEN)->setEnabled(!hosted);
    m_controls.Get<QPushButton>(IDC_SAVE)->setEnabled(!hosted);

    SetStarted();
    InstallToolTips(MainDlgToolTips(), TrimoraStrings());

    if (!hosted) {
        Apply([this] { return core::UpdateOutputSize(m_session); });
        m_controls.Get<QPushButton>(IDCANCEL)->setText(QStringLiteral("Exit"));
        UpdateTitle();
        // The Tip of the Day check runs once the dialog is up, like a posted command.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onStartupTip) onStartupTip(*this);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void CMainDlg::InitControls() {
    SetButtonIcon(IDC_ROTATE_RIGHT, TrimoraPictures(), IDI_ROTATE_RIGHT);
    SetButtonIcon(IDC_ROTATE_LEFT, TrimoraPictures(), IDI_ROTATE_LEFT);
    SetButtonIcon(IDC_ZOOM_IN, TrimoraPictures(), IDI_ZOOM_IN);
    SetButtonIcon(IDC_ZOOM_OUT, TrimoraPictures(), IDI_ZOOM_OUT);

    m_blurSlider->SetRange(0, 20);
    m_blurSlider->SetPageSize(2);
    m_lightSlider->SetRange(0, 20);
    m_lightSlider->SetPageSize(2);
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
    m_blurSlider->SetPosition(s.m_nBlurPos);
    m_lightSlider->SetPosition(s.m_nLightPos);
    m_autoUpdate->setChecked(s.m_bAutoUpdate);
    SetPercent(m_controls, IDC_SMOOTH_PERCENT, s.m_nSmoothAmount);
    SetPercent(m_controls, IDC_SHARPEN_PERCENT, s.m_nSharpenAmount);
    SetPercent(m_controls, IDC_DARKEN_PERCENT, core::DarkeningPercent(s.m_nLightPos));
    SetPercent(m_controls, IDC_LIGHTEN_PERCENT, core::LighteningPercent(s.m_nLightPos));
    ui::SetFittedText(m_controls.Find(IDC_ORIGINAL_INFO),
                      QString::fromStdString(core::OriginalInfoText(s)));
    ui::SetFittedText(m_controls.Find(IDC_OUTPUT_INFO),
                      QString::fromStdString(core::OutputInfoText(s)));
}

void CMainDlg::SizeOutputView() {
    const core::Size size = core::OutputViewControlSize(m_session);
    m_outputView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void CMainDlg::UpdateTitle() {
    const std::string& file = m_session.m_strImageFile;
    setWindowTitle(file.empty() ? QStringLiteral("Trimora")
                                : QStringLiteral("Trimora - ") +
                                      QFile::decodeName(QByteArray::fromStdString(file)));
}

// ---- Painting ----------------------------------------------------------------------------

void CMainDlg::PaintOriginalView(QPainter& painter, const QRect& inner) {
    DrawOriginalView(painter, inner, m_session.m_pOriginalView, m_session.m_nViewWidth,
                     m_session.m_nViewHeight);
}

// The rendition is painted at its own size: the display ratio may have changed since it was
// rendered (a size change in hosted mode renders without the full update).
void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    m_session.m_strStatus = "Displaying";
    const core::PixelBuffer& view = m_session.m_pOutputView;
    if (view) ui::DrawRgb(painter, view.data(), view.width, view.height, inner.topLeft());
}

// ---- Commands ----------------------------------------------------------------------------

// Open starts in the folder of the last file opened and remembers the new one.
void CMainDlg::OnOpen() {
    const QString path = ChooseOpenFile(m_session.m_strInputDir);
    if (path.isEmpty()) return;
    m_session.m_strInputDir = platform::FolderOf(QFile::encodeName(path).toStdString());
    LoadInteractive(path);
}

core::Error CMainDlg::SaveChosenFile(const core::SaveDialogChoice& choice) {
    return core::SaveOutputAs(m_session, choice);
}

}  // namespace trimora
