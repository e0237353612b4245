#include "trimora/main_dlg.h"

#include "core/geometry/geometry.h"
#include "core/session/adjustments.h"
#include "core/session/view_texts.h"
#include "trimora/main_dlg_template.h"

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
        Apply([this, checked] { return Act(core::SetAutoUpdate, checked); });
    });
}

// ---- Start-up ----------------------------------------------------------------------------

bool CMainDlg::OnInitDialog() {
    StartWindow(TrimoraPictures(), MainDlgToolTips(), TrimoraStrings());
    if (m_session.mode.m_bStandalone) {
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
    InitSharedControls(TrimoraPictures());
    m_lightSlider->SetRange(0, 20);
    m_lightSlider->SetPageSize(2);
    ReflectSession();
    SizeOutputView();
}

// ---- Reflecting the session --------------------------------------------------------------

void CMainDlg::ReflectSession() {
    const core::ImageSession& s = m_session;
    ReflectSharedControls(core::OutputInfoText(s));
    m_lightSlider->SetPosition(s.adjustments.m_nLightPos);
    m_autoUpdate->setChecked(s.adjustments.m_bAutoUpdate);
    SetPercent(IDC_DARKEN_PERCENT, core::DarkeningPercent(s.adjustments.m_nLightPos));
    SetPercent(IDC_LIGHTEN_PERCENT, core::LighteningPercent(s.adjustments.m_nLightPos));
}

void CMainDlg::SizeOutputView() {
    const core::Size size = core::OutputViewControlSize(m_session);
    m_outputView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void CMainDlg::UpdateTitle() {
    const std::string& file = m_session.files.m_strImageFile;
    setWindowTitle(file.empty() ? QStringLiteral("Trimora")
                                : QStringLiteral("Trimora - ") +
                                      QFile::decodeName(QByteArray::fromStdString(file)));
}

// ---- Painting ----------------------------------------------------------------------------

void CMainDlg::PaintOriginalView(QPainter& painter, const QRect& inner) {
    DrawOriginalView(painter, inner, m_session.view.m_pOriginalView,
                     m_session.geometry.m_nViewWidth, m_session.geometry.m_nViewHeight);
}

// The rendition is painted at its own size: the display ratio may have changed since it was
// rendered (a size change in hosted mode renders without the full update).
void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    Act(core::NoteDisplaying);
    const core::PixelBuffer& view = m_session.view.m_pOutputView;
    if (view) ui::DrawRgb(painter, view.data(), view.width, view.height, inner.topLeft());
}

// ---- Commands ----------------------------------------------------------------------------

// Open starts in the folder of the last file opened and remembers the new one.
void CMainDlg::OnOpen() {
    const QStringList paths = ChooseOpenFiles(m_session.files.m_strInputDir, true);
    if (paths.isEmpty()) return;
    Act(core::RememberInputFolder, QFile::encodeName(paths.front()).toStdString());
    OpenPaths(paths);
}

// The pictures are written in the type the Save button writes, into the folder of the last save
// unless the user picks another; the window stays usable meanwhile.
void CMainDlg::OfferManyPictures(const QStringList& paths, const core::PictureSettings& settings) {
    auto* dialog = new ui::ManyPicturesDlg(
        settings, core::NextSaveType(m_session), paths,
        QFile::decodeName(QByteArray::fromStdString(m_session.files.m_strOutputDir)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    m_manyPictures = dialog;
}

core::Error CMainDlg::SaveChosenFile(const core::SaveDialogChoice& choice) {
    return RunLong(core::SaveOutputAs, choice);
}

}  // namespace trimora
