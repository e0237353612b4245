#include "main_dlg.h"

#include "core/adjustments.h"
#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/view_texts.h"
#include "main_dlg_template.h"
#include "platform/paths.h"
#include "platform/qt_file_filter.h"
#include "ui/resources.h"
#include "ui/wait_cursor.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

// The pictures live in a static library; their resource registration must be pulled in by name.
static void InitTrimoraWindowResources() { Q_INIT_RESOURCE(trimora_window); }

namespace trimora {
namespace {

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

constexpr const char* kOpenTitle = "File to load";
constexpr const char* kOpenFilter =
    "Image Files (jpg,bmp,gif,tif,wmf,pcx,png)|Image Files "
    "*.JPG;*.BMP;*.GIF;*.TIF;*.WMF;*.PCX;*.PNG| JPG Files (*.JPG)|*.JPG| BMP Files (*.BMP)|*.BMP| "
    "GIF Files (*.GIF)|*.GIF| TIF Files (*.TIF)|*.TIF| WMF Files (*.WMF)|*.WMF| PCX Files "
    "(*.PCX)|*.PCX| PNG Files (*.PNG)|*.PNG| All files (*.*)|*.*||";
constexpr const char* kDropRefused = "Drag and Drop is not supported when running from 3DQuoxel";

ui::FrameRect ToFrame(const core::PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

core::ScrollPhase PhaseOf(ui::ScrollCode code) {
    switch (code) {
        case ui::ScrollCode::ThumbTrack: return core::ScrollPhase::Tracking;
        case ui::ScrollCode::EndScroll: return core::ScrollPhase::End;
        default: return core::ScrollPhase::Step;
    }
}

void SetPercent(const ui::DialogControls& controls, int id, int percent) {
    controls.Get<QLabel>(id)->setText(QString::fromStdString(core::PercentText(percent)));
}

}  // namespace

CMainDlg::CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent)
    : QDialog(parent), m_session(session), m_pictures(pictures) {
    InitTrimoraWindowResources();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    setMouseTracking(true);

    m_controls = ui::BuildDialogControls(this, MainDlgTemplate(), ui::DialogUnits::ForScreen());
    m_originalView = m_controls.Get<ui::ImageView>(IDC_ORIGINAL_VIEW);
    m_outputView = m_controls.Get<ui::ImageView>(IDC_OUTPUT_VIEW);
    m_zoomSlider = m_controls.Get<ui::Trackbar>(IDC_ZOOM_SLIDER);
    m_sizeSlider = m_controls.Get<ui::Trackbar>(IDC_SIZE_SLIDER);
    m_blurSlider = m_controls.Get<ui::Trackbar>(IDC_BLUR_SLIDER);
    m_lightSlider = m_controls.Get<ui::Trackbar>(IDC_LIGHT_SLIDER);
    m_sizeEdit = m_controls.Get<QLineEdit>(IDC_SIZE_EDIT);
    m_autoUpdate = m_controls.Get<QCheckBox>(IDC_AUTO_UPDATE);
    m_progress = std::make_unique<ui::ProgressDisplay>(m_controls.Get<QLabel>(IDC_STATUS),
                                                       m_controls.Get<QLabel>(IDC_OUTPUT_INFO),
                                                       m_controls.Get<QProgressBar>(IDC_PROGRESS));
    m_moveCursor = ui::LoadCursorResource(TrimoraPictures(), IDC_MOVE_CURSOR);

    m_originalView->SetPaintFunction(
        [this](QPainter& painter, const QRect& inner) { PaintOriginalView(painter, inner); });
    m_outputView->SetPaintFunction(
        [this](QPainter& painter, const QRect& inner) { PaintOutputView(painter, inner); });
    ConnectControls();
}

CMainDlg::~CMainDlg() { core::InstallProgressCallback(nullptr); }

void CMainDlg::ConnectControls() {
    auto button = [this](int id) { return m_controls.Get<QPushButton>(id); };
    connect(button(IDC_OPEN), &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(button(IDC_SAVE), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(button(IDOK), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(button(IDCANCEL), &QPushButton::clicked, this, [this] { reject(); });
    connect(button(IDC_ZOOM_IN), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::ZoomIn(m_session); }); });
    connect(button(IDC_ZOOM_OUT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::ZoomOut(m_session); }); });
    connect(button(IDC_ROTATE_RIGHT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::Rotate(m_session, core::Turn::Right); }); });
    connect(button(IDC_ROTATE_LEFT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::Rotate(m_session, core::Turn::Left); }); });
    connect(button(IDC_ABOUT), &QPushButton::clicked, this, [this] {
        if (onAbout) onAbout(*this);
    });
    connect(button(IDC_TIPS), &QPushButton::clicked, this, [this] {
        if (onTips) onTips(*this);
    });
    connect(button(IDC_OPTIONS), &QPushButton::clicked, this, [this] {
        if (onOptions) onOptions(*this);
    });
    connect(button(IDC_PREVIEW), &QPushButton::clicked, this, [this] {
        if (onPreview) onPreview(*this);
    });
    connect(m_autoUpdate, &QCheckBox::clicked, this, [this](bool checked) {
        Apply([this, checked] { return core::SetAutoUpdate(m_session, checked); });
    });
    for (ui::Trackbar* slider : {m_zoomSlider, m_sizeSlider, m_blurSlider, m_lightSlider}) {
        const int id = slider == m_zoomSlider   ? IDC_ZOOM_SLIDER
                       : slider == m_sizeSlider ? IDC_SIZE_SLIDER
                       : slider == m_blurSlider ? IDC_BLUR_SLIDER
                                                : IDC_LIGHT_SLIDER;
        connect(slider, &ui::Trackbar::Scrolled, this,
                [this, id](ui::ScrollCode code) { OnHScroll(id, code); });
    }
}

// ---- Start-up ----------------------------------------------------------------------------

bool CMainDlg::OnInitDialog() {
    m_bInitialized = false;
    setWindowIcon(ui::LoadIconResource(TrimoraPictures(), IDR_MAINFRAME));
    InitControls();
    core::InstallProgressCallback(this);
    const QSize area = m_originalView->InnerRect().size();
    core::BeginWindowSession(
        m_session, {static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height())});

    const bool hosted = !m_session.m_bStandalone;
    auto* ok = m_controls.Get<QPushButton>(IDOK);
    auto* save = m_controls.Get<QPushButton>(IDC_SAVE);
    auto* open = m_controls.Get<QPushButton>(IDC_OPEN);
    ok->setVisible(hosted);
    save->setVisible(!hosted);
    if (hosted) open->setVisible(false);
    Apply([this] { return core::OpenFirstImage(m_session, m_pictures); });

    InitControls();
    m_session.Geometry().ApplyOutputSizeRule(m_session);
    ReflectSession();
    open->setEnabled(!hosted);
    save->setEnabled(!hosted);

    m_bInitialized = true;
    ShowProgress(99);
    CreateToolTips();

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
    const auto setIcon = [this](int buttonId, int iconId) {
        auto* button = m_controls.Get<QPushButton>(buttonId);
        button->setIcon(ui::LoadIconResource(TrimoraPictures(), iconId));
        button->setIconSize(QSize(16, 16));
    };
    setIcon(IDC_ROTATE_RIGHT, IDI_ROTATE_RIGHT);
    setIcon(IDC_ROTATE_LEFT, IDI_ROTATE_LEFT);
    setIcon(IDC_ZOOM_IN, IDI_ZOOM_IN);
    setIcon(IDC_ZOOM_OUT, IDI_ZOOM_OUT);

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

void CMainDlg::CreateToolTips() {
    for (const ToolTipBinding& tool : MainDlgToolTips()) {
        if (QWidget* control = m_controls.Find(tool.controlId))
            control->setToolTip(ui::LoadStringResource(TrimoraStrings(), tool.stringId));
    }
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

void CMainDlg::ShowUpdate(const core::ViewUpdate& update, const core::PixelRect& frameBefore) {
    ReflectSession();
    if (update.eraseOriginal) m_bEraseOriginal = true;
    if (update.sizeOriginalView) {
        const core::Size area = m_session.m_szViewArea;
        m_originalView->resize(static_cast<int>(area.width) + 4, static_cast<int>(area.height) + 4);
    }
    if (update.sizeOutputView) SizeOutputView();
    if (m_session.m_rcCropFrame != frameBefore) {
        InvalidateFrame(frameBefore);
        InvalidateFrame(m_session.m_rcCropFrame);
    }
    if (update.originalView) m_originalView->update();
    m_nRenderCount += update.outputRenders;
    if (update.outputRenders > 0) m_outputView->update();
    if (update.title) UpdateTitle();
}

void CMainDlg::Apply(const std::function<core::ViewUpdate()>& action) { Run(action, true); }

void CMainDlg::Track(const std::function<core::ViewUpdate()>& action) { Run(action, false); }

void CMainDlg::Run(const std::function<core::ViewUpdate()>& action, bool busy) {
    const core::PixelRect frameBefore = m_session.m_rcCropFrame;
    core::ViewUpdate update;
    {
        std::optional<ui::WaitCursor> wait;
        if (busy) wait.emplace();
        update = action();
    }
    ShowUpdate(update, frameBefore);
    Report(update.error);
}

void CMainDlg::Report(const core::Error& error) {
    core::ReportError(m_session.applicationTitle, error);
}

void CMainDlg::SizeOutputView() {
    const core::Size size = core::OutputViewControlSize(m_session);
    m_outputView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void CMainDlg::UpdateTitle() {
    const std::string& file = m_session.m_strImageFile;
    setWindowTitle(file.empty() ? QStringLiteral("Trimora")
                                : QStringLiteral("Trimora - ") + FromPath(file));
}

void CMainDlg::ShowProgress(int percent) {
    if (!m_bInitialized) return;
    m_progress->Show(percent, core::ProgressHideThreshold(m_session),
                     QString::fromStdString(m_session.m_strStatus));
}

std::optional<core::SaveDialogChoice> CMainDlg::AskSaveFile(
    const core::SaveDialogRequest& request) {
    QFileDialog dialog(this, QString::fromStdString(request.title),
                       FromPath(request.initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const platform::QtNameFilterList filters(request.filter,
                                             platform::FilterLabel::NameWithPatterns);
    dialog.setNameFilters(filters.NameFilters());
    if (const QString selected = filters.NameFilterOfIndex(request.selectedFilter);
        !selected.isEmpty())
        dialog.selectNameFilter(selected);
    dialog.selectFile(QString::fromStdString(request.initialFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const int index = filters.IndexOfNameFilter(dialog.selectedNameFilter());
    return core::SaveDialogChoice{ToPath(dialog.selectedFiles().front()), index > 0 ? index : 1};
}

// ---- Coordinates and the frame -----------------------------------------------------------

QPoint CMainDlg::ViewOrigin() const { return m_originalView->pos() + QPoint(2, 2); }

core::Point CMainDlg::ToView(QPoint client) const {
    const QPoint p = client - ViewOrigin();
    return {p.x(), p.y()};
}

QRect CMainDlg::CropFrameInWindow() const {
    const core::PixelRect& f = m_session.m_rcCropFrame;
    return QRect(QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)).translated(ViewOrigin());
}

void CMainDlg::InvalidateFrame(const core::PixelRect& frame) {
    const QRegion outline = ui::FrameOutline(ToFrame(frame));
    if (!outline.isEmpty()) m_originalView->update(outline.translated(2, 2));
}

void CMainDlg::UpdateCursor(QPoint client) {
    const bool show = core::IsOverMovableFrame(m_session, ToView(client));
    if (show == m_bMoveCursorShown) return;
    m_bMoveCursorShown = show;
    if (show)
        setCursor(m_moveCursor);
    else
        unsetCursor();
}

// ---- Painting ----------------------------------------------------------------------------

void CMainDlg::PaintOriginalView(QPainter& painter, const QRect& inner) {
    if (m_bEraseOriginal) {
        painter.fillRect(inner, palette().color(QPalette::Button));
        m_bEraseOriginal = false;
    }
    const core::PixelBuffer& view = m_session.m_pOriginalView;
    const unsigned w = m_session.m_nViewWidth, h = m_session.m_nViewHeight;
    if (view && static_cast<size_t>(w) * h * 3 <= view.size)
        ui::DrawRgb(painter, view.data(), w, h, inner.topLeft());
    if (m_session.HasSource())
        ui::DrawInvertedFrame(
            painter, ToFrame(m_session.m_rcCropFrame).Translated(inner.left(), inner.top()));
}

// The rendition is painted at its own size: the display ratio may have changed since it was
// rendered (a size change in hosted mode renders without the full update).
void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    m_session.m_strStatus = "Displaying";
    const core::PixelBuffer& view = m_session.m_pOutputView;
    if (view) ui::DrawRgb(painter, view.data(), view.width, view.height, inner.topLeft());
}

// ---- Commands ----------------------------------------------------------------------------

void CMainDlg::OnOpen() {
    QString path;
    if (chooseOpenFile) {
        path = chooseOpenFile();
    } else {
        QFileDialog dialog(this, QString::fromUtf8(kOpenTitle), FromPath(m_session.m_strInputDir));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            platform::QtNameFilterList(kOpenFilter, platform::FilterLabel::NameWithPatterns)
                .NameFilters());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (path.isEmpty()) return;
    m_session.m_strInputDir = platform::FolderOf(ToPath(path));
    LoadInteractive(path);
}

bool CMainDlg::LoadInteractive(const QString& path) {
    bool loaded = false;
    Apply([&] {
        core::ViewUpdate update = core::OpenImageFile(m_session, ToPath(path));
        loaded = !update.error;
        return update;
    });
    return loaded;
}

bool CMainDlg::Save() {
    std::optional<core::SaveDialogChoice> choice;
    if (!core::SavesWithoutDialog(m_session)) {
        choice = AskSaveFile(core::MakeSaveDialogRequest(m_session));
        if (!choice) return false;
    }
    core::Error error;
    {
        ui::WaitCursor busy;
        error = choice ? core::SaveOutputAs(m_session, *choice) : core::SaveOutput(m_session);
    }
    Report(error);
    return !error;
}

void CMainDlg::OnSave() { Save(); }

// OK saves, then ends the dialog. A failed save (already reported) keeps the window open, so the
// calling program never takes exit code 0 for an output that was not written.
void CMainDlg::OnOk() {
    if (Save()) accept();
}

void CMainDlg::OnHScroll(int id, ui::ScrollCode code) {
    using Action = core::ViewUpdate (*)(core::ImageSession&, int, core::ScrollPhase);
    Action action = nullptr;
    ui::Trackbar* slider = nullptr;
    switch (id) {
        case IDC_ZOOM_SLIDER: action = &core::ChangeZoom, slider = m_zoomSlider; break;
        case IDC_SIZE_SLIDER: action = &core::ChangeOutputSize, slider = m_sizeSlider; break;
        case IDC_BLUR_SLIDER: action = &core::AdjustSmoothSharpen, slider = m_blurSlider; break;
        case IDC_LIGHT_SLIDER: action = &core::AdjustLightDark, slider = m_lightSlider; break;
        default: return;
    }
    const int position = slider->Position();
    const core::ScrollPhase phase = PhaseOf(code);
    const auto run = [&] { return action(m_session, position, phase); };
    // Dragging the zoom thumb only moves the frame: no wait cursor for it.
    if (id == IDC_ZOOM_SLIDER && phase != core::ScrollPhase::End)
        Track(run);
    else
        Apply(run);
}

// ---- Mouse: dragging the crop frame ------------------------------------------------------

void CMainDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        core::PressFrame(m_session, ToView(event->position().toPoint()));
    QDialog::mousePressEvent(event);
}

// While dragging only the frame's outline is repainted; the pipeline waits for the release.
void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Track([&] { return core::MoveFrame(m_session, ToView(p)); });
    UpdateCursor(p);
    QDialog::mouseMoveEvent(event);
}

void CMainDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_session.m_bDragging) Apply([this] { return core::ReleaseFrame(m_session); });
    UpdateCursor(event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

void CMainDlg::leaveEvent(QEvent* event) {
    UpdateCursor(QPoint(-1, -1));
    QDialog::leaveEvent(event);
}

// ---- Drag and drop -----------------------------------------------------------------------

void CMainDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainDlg::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    if (!m_session.m_bStandalone) {
        Report(core::Error::Message(kDropRefused));
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    LoadInteractive(urls.front().toLocalFile());
}

}  // namespace trimora
