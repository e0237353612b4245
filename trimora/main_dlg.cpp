/*
 * Runs the main window: it builds the controls from the dialog template, turns clicks, slider
 * moves, frame drags and file drops into changes of the shared image session, and repaints from
 * that session. Geometry, loading, saving and rendering are done by the core functions, several of
 * which receive the window itself. Handlers change the session first, then refresh the controls,
 * then render. The constructor builds and connects the controls, but OnInitDialog must run before
 * use: it loads the first image and chooses between a hosted session (OK button) and a standalone
 * one (Open and Save).
 */
#include "main_dlg.h"

#include "core/adjustments.h"
#include "core/image_loading.h"
#include "core/library_errors.h"
#include "core/output_pipeline.h"
#include "core/progress.h"
#include "core/saving.h"
#include "core/view_texts.h"
#include "platform/paths.h"
#include "main_dlg_template.h"
#include "ui/resources.h"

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

// FromPath and ToPath are a pair: session paths are byte strings in the file system's encoding, so
// both directions go through QFile's name encoding rather than assuming UTF-8.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "Name|pattern|Name|pattern||" as Qt name filters. Patterns are offered in both cases, since
// file names on this platform are case-sensitive.
QStringList QtNameFilters(const std::string& mfcFilter) {
    // The closing "||" leaves empty parts at the end of the split, and an empty name ends the
    // loop. The test on i + 1 keeps a name without a pattern from reading past the list.
    const QStringList parts = QString::fromStdString(mfcFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty()) break;
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.JPG" yields "*.jpg" and "*.JPG", while "*.*" is the same in both cases and is
            // added once.
            for (const QString& variant : {pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(variant)) patterns << variant;
        }
        // Qt takes the patterns from the parentheses, so the name's own are cut off and rebuilt: "
        // JPG Files (*.JPG)" with "*.JPG" becomes "JPG Files (*.jpg *.JPG)". A name without
        // parentheses, or one that starts with them, is kept whole.
        const qsizetype paren = name.lastIndexOf(QLatin1Char('('));
        const QString label = paren > 0 ? name.left(paren).trimmed() : name;
        filters << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

constexpr const char* kOpenTitle = "File to load";
// Pairs of name and pattern for QtNameFilters, which trims the leading spaces of the names. The
// first pair covers the picture types together and the last one matches any file.
constexpr const char* kOpenFilter =
    "Image Files (jpg,bmp,gif,tif,wmf,pcx,png)|Image Files "
    "*.JPG;*.BMP;*.GIF;*.TIF;*.WMF;*.PCX;*.PNG| JPG Files (*.JPG)|*.JPG| BMP Files (*.BMP)|*.BMP| "
    "GIF Files (*.GIF)|*.GIF| TIF Files (*.TIF)|*.TIF| WMF Files (*.WMF)|*.WMF| PCX Files "
    "(*.PCX)|*.PCX| PNG Files (*.PNG)|*.PNG| All files (*.*)|*.*||";
constexpr const char* kDropRefused = "Drag and Drop is not supported when running from 3DQuoxel";

ui::FrameRect ToFrame(const core::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The order matters: the control pointers are fetched right after the controls are built, and
// ConnectControls comes last because it uses them. Session values are not shown in the controls
// until OnInitDialog.
CMainDlg::CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent)
    : QDialog(parent), m_session(session), m_pictures(pictures) {
    // The function stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    // It runs before the first picture is fetched, which is the move cursor below.
    InitTrimoraWindowResources();
    // Spelling out the flags replaces the dialog defaults: the title bar gets a minimize and a
    // close button but no maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    // Without tracking, Qt reports mouse moves only while a button is held, and UpdateCursor would
    // miss the pointer hovering over the crop frame.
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

    // The views hold no picture of their own here: they call back into the dialog, which draws
    // from the session's buffers. A changed buffer therefore shows once update() has been called
    // on its view.
    m_originalView->SetPaintFunction(
        [this](QPainter& painter, const QRect& inner) { PaintOriginalView(painter, inner); });
    m_outputView->SetPaintFunction(
        [this](QPainter& painter, const QRect& inner) { PaintOutputView(painter, inner); });
    ConnectControls();
}

CMainDlg::~CMainDlg() {
    // The callback is removed first, so that no progress report reaches a window that is going
    // away. The loop after it then takes back a wait cursor still in force, since Qt's override
    // cursor belongs to the whole application and would outlast the dialog.
    core::InstallProgressCallback(nullptr);
    while (m_nWaitCursorDepth > 0) EndWaitCursor();
}

void CMainDlg::ConnectControls() {
    auto button = [this](int id) { return m_controls.Get<QPushButton>(id); };
    connect(button(IDC_OPEN), &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(button(IDC_SAVE), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(button(IDOK), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(button(IDCANCEL), &QPushButton::clicked, this, [this] { reject(); });
    connect(button(IDC_ZOOM_IN), &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(button(IDC_ZOOM_OUT), &QPushButton::clicked, this, [this] { OnZoomOut(); });
    connect(button(IDC_ROTATE_RIGHT), &QPushButton::clicked, this, [this] { OnRotate(true); });
    connect(button(IDC_ROTATE_LEFT), &QPushButton::clicked, this, [this] { OnRotate(false); });
    // The four hooks (about, tips, options, preview) are tested at the click, not here, so they
    // may be set after construction. A button whose hook is unset does nothing.
    connect(button(IDC_ABOUT), &QPushButton::clicked, this, [this] { if (onAbout) onAbout(*this); });
    connect(button(IDC_TIPS), &QPushButton::clicked, this, [this] { if (onTips) onTips(*this); });
    connect(button(IDC_OPTIONS), &QPushButton::clicked, this,
            [this] { if (onOptions) onOptions(*this); });
    connect(button(IDC_PREVIEW), &QPushButton::clicked, this,
            [this] { if (onPreview) onPreview(*this); });
    // Uses clicked, not toggled: setChecked in OnInitDialog does not emit clicked, so filling in
    // the stored state starts no render.
    connect(m_autoUpdate, &QCheckBox::clicked, this, [this] { OnAutoUpdate(); });
    // The four sliders share one handler; the captured id tells OnHScroll which one moved.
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
    // While this flag is false ShowProgress returns at once, so the first load draws no progress
    // on a window that is still being set up.
    m_session.m_bInitialized = false;
    m_session.m_bPreviewWritten = false;
    setWindowIcon(ui::LoadIconResource(TrimoraPictures(), IDR_MAINFRAME));
    m_autoUpdate->setChecked(m_session.m_bAutoUpdate);
    // Called here so that the controls have ranges and sizes before the load, and again after it
    // so that they show the session as the load left it.
    InitControls();
    core::InstallProgressCallback(this);
    m_session.m_strStatus = "Loading";

    // Hosted means that both an input and an output file were given. With an image file but no
    // output file the session is standalone, and Open and Save are offered in place of OK.
    const bool hosted = !m_session.m_strImageFile.empty() && !m_session.m_strOutputFile.empty();
    m_session.m_bStandalone = !hosted;
    auto* ok = m_controls.Get<QPushButton>(IDOK);
    auto* save = m_controls.Get<QPushButton>(IDC_SAVE);
    auto* open = m_controls.Get<QPushButton>(IDC_OPEN);
    ok->setVisible(hosted);
    save->setVisible(!hosted);
    if (hosted) open->setVisible(false);
    core::LoadFirstImage(m_session, *this, m_pictures);

    InitControls();
    ApplyOutputSizeRule();
    open->setEnabled(!hosted);
    save->setEnabled(!hosted);

    // Must precede ShowProgress below, which would otherwise return without showing anything.
    m_session.m_bInitialized = true;
    ShowProgress(99);
    CreateToolTips();

    if (!hosted) {
        // Reads the size back from the size box, which ApplyOutputSizeRule has filled above, and
        // gives a standalone session its first full update. A hosted session skips this step.
        ApplyOutputSize();
        m_controls.Get<QPushButton>(IDCANCEL)->setText(QStringLiteral("Exit"));
        UpdateTitle();
        // The Tip of the Day check runs once the dialog is up, like a posted command.
        QMetaObject::invokeMethod(this, [this] { if (onStartupTip) onStartupTip(*this); },
                                  Qt::QueuedConnection);
    }
    return true;
}

void CMainDlg::InitControls() {
    m_controls.Get<QLabel>(IDC_SHARPEN_PERCENT)
        ->setText(QString::fromStdString(core::PercentText(m_session.m_nSharpenAmount)));
    m_controls.Get<QLabel>(IDC_SMOOTH_PERCENT)
        ->setText(QString::fromStdString(core::PercentText(m_session.m_nSmoothAmount)));
    m_controls.Get<QLabel>(IDC_DARKEN_PERCENT)->setText(QString::fromStdString(core::PercentText(0)));
    m_controls.Get<QLabel>(IDC_LIGHTEN_PERCENT)->setText(QString::fromStdString(core::PercentText(0)));
    SetSizeEdit(m_session.m_nOutputSize);
    UpdateSizeTexts();

    const auto setIcon = [this](int buttonId, int iconId) {
        auto* button = m_controls.Get<QPushButton>(buttonId);
        button->setIcon(ui::LoadIconResource(TrimoraPictures(), iconId));
        button->setIconSize(QSize(16, 16));
    };
    setIcon(IDC_ROTATE_RIGHT, IDI_ROTATE_RIGHT);
    setIcon(IDC_ROTATE_LEFT, IDI_ROTATE_LEFT);
    setIcon(IDC_ZOOM_IN, IDI_ZOOM_IN);
    setIcon(IDC_ZOOM_OUT, IDI_ZOOM_OUT);

    // The range is set before the position, here and in ShowOutputSize, so that the position is
    // placed within the right bounds.
    m_blurSlider->SetRange(0, 20);
    m_blurSlider->SetPageSize(2);
    m_blurSlider->SetPosition(m_session.m_nBlurPos);
    m_lightSlider->SetRange(0, 20);
    m_lightSlider->SetPageSize(2);
    m_lightSlider->SetPosition(m_session.m_nLightPos);
    // Lower values are closer in: OnZoomIn steps towards 0, and 100 is the position used for the
    // whole image. The position itself is not set here but by the reset functions and the zoom
    // commands.
    m_zoomSlider->SetRange(0, 100);
    m_zoomSlider->SetPageSize(10);
    m_controls.Get<QProgressBar>(IDC_PROGRESS)->setRange(0, 100);
    SizeOutputView();
}

void CMainDlg::CreateToolTips() {
    for (const ToolTipBinding& tool : MainDlgToolTips()) {
        // A binding whose control is not in the dialog is skipped.
        if (QWidget* control = m_controls.Find(tool.controlId))
            control->setToolTip(ui::LoadStringResource(TrimoraStrings(), tool.stringId));
    }
}

// ---- Window operations -------------------------------------------------------------------

core::Rect CMainDlg::OriginalInner() const {
    // The area inside the view's 2-pixel edge, in the dialog's client coordinates, with right and
    // bottom exclusive. A view at (10, 20) of 204 x 154 gives {12, 22, 212, 172}, which is 200 x
    // 150. The core's frame functions receive this rectangle, and the crop frame is kept in the
    // same coordinates.
    const QRect g = m_originalView->geometry();
    return {g.x() + 2, g.y() + 2, g.x() + g.width() - 2, g.y() + g.height() - 2};
}

void CMainDlg::SizeOriginalView() {
    const core::Size size = core::OriginalViewControlSize(m_session);
    m_originalView->resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void CMainDlg::InvalidateOriginalView() { m_originalView->update(); }

// The pipeline runs at once and fills the session; update() merely queues the painting, so the
// view shows the result when the event loop next paints.
void CMainDlg::RenderOutputView() {
    core::RefreshOutputView(m_session, *this);
    ++m_nRenderCount;
    m_outputView->update();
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

void CMainDlg::UpdateSizeTexts() {
    ui::SetFittedText(m_controls.Find(IDC_ORIGINAL_INFO),
                      QString::fromStdString(core::OriginalInfoText(m_session)));
    ui::SetFittedText(m_controls.Find(IDC_OUTPUT_INFO),
                      QString::fromStdString(core::OutputInfoText(m_session)));
}

// The text comes from the session's status, so whoever reports progress sets m_strStatus
// beforehand.
void CMainDlg::ShowProgress(int percent) {
    if (!m_session.m_bInitialized) return;
    m_progress->Show(percent, core::ProgressHideThreshold(m_session),
                     QString::fromStdString(m_session.m_strStatus));
}

// The core resets the session first, because the calls after it copy zoom, sizes, slider positions
// and percentages out of it. Nothing is rendered here; that is left to the caller.
void CMainDlg::ResetAfterLoad() {
    InvalidateCropFrame();
    core::ResetAfterLoad(m_session, OriginalInner());
    m_zoomSlider->SetPosition(m_session.m_nZoom);
    ShowOutputSize();
    m_blurSlider->SetPosition(m_session.m_nBlurPos);
    m_lightSlider->SetPosition(m_session.m_nLightPos);
    ShowAdjustmentPercents();
    SyncZoomMarks();
    UpdateSizeTexts();
    InvalidateCropFrame();
}

void CMainDlg::ShowWholeImage() {
    InvalidateCropFrame();
    core::ShowWholeImage(m_session, OriginalInner());
    m_zoomSlider->SetPosition(100);
    InvalidateCropFrame();
    ApplyOutputSize();
}

// Renders directly instead of going through ApplyOutputSize, so the number in the size box is not
// read back into the session.
void CMainDlg::ResetForDefaultImage() {
    InvalidateCropFrame();
    core::ResetForDefaultImage(m_session, OriginalInner());
    m_zoomSlider->SetPosition(100);
    m_blurSlider->SetPosition(m_session.m_nBlurPos);
    SyncZoomMarks();
    RenderOutputView();
    InvalidateCropFrame();
}

void CMainDlg::ApplyOutputSizeRule() {
    core::ApplyOutputSizeRule(m_session);
    ShowOutputSize();
}

void CMainDlg::ShowOutputSize() { ShowOutputSize(core::SizeSliderMaximum(m_session)); }

// The size slider's range (up to `maximum`) and position and the size box follow the session's
// output size.
void CMainDlg::ShowOutputSize(unsigned maximum) {
    // Range, slider position and size box are set together so that they cannot disagree. The
    // caller picks the maximum: the core's usual one, or the one FitSizeSliderRange returns.
    m_sizeSlider->SetRange(static_cast<int>(core::kMinimumOutputSize), static_cast<int>(maximum));
    m_sizeSlider->SetPageSize(16);
    m_sizeSlider->SetPosition(static_cast<int>(m_session.m_nOutputSize));
    SetSizeEdit(m_session.m_nOutputSize);
}

// Goes the other way from the functions above: the controls are the source and the session is the
// target, for blur and zoom alone.
void CMainDlg::SyncSliderPositions() {
    m_session.m_nBlurPos = m_blurSlider->Position();
    m_session.m_nZoom = m_zoomSlider->Position();
}

std::optional<core::SaveDialogChoice> CMainDlg::AskSaveFile(const core::SaveDialogRequest& request) {
    // A chooser that has been set replaces the dialog completely, its answer returned unchanged.
    if (chooseSaveFile) return chooseSaveFile(request);
    QFileDialog dialog(this, QString::fromStdString(request.title), FromPath(request.initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // Filter numbers count from 1 in the request and in the answer, while the list counts from 0:
    // request 2 selects filters[1]. A number outside the list leaves Qt's own preselection.
    if (request.selectedFilter >= 1 && request.selectedFilter <= filters.size())
        dialog.selectNameFilter(filters[request.selectedFilter - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The chosen filter is found by its text, which works because the dialog was given these same
    // strings. If it is not found, the answer falls back to filter 1.
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    return core::SaveDialogChoice{ToPath(dialog.selectedFiles().front()),
                                  index >= 0 ? static_cast<int>(index) + 1 : 1};
}

void CMainDlg::BeginWaitCursor() {
    // Calls may nest. Only the step from 0 to 1 sets the cursor and only the step from 1 to 0
    // restores it, so two Begins and two Ends touch Qt's cursor stack once each way. An End
    // without a Begin is ignored.
    if (m_nWaitCursorDepth++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainDlg::EndWaitCursor() {
    if (m_nWaitCursorDepth > 0 && --m_nWaitCursorDepth == 0) QGuiApplication::restoreOverrideCursor();
}

// ---- Full update and helpers -------------------------------------------------------------

void CMainDlg::ApplyOutputSize() {
    // The number typed in the size box wins over the session's: "640" is taken over, whereas an
    // empty box, letters, 0 or a negative number leave m_nOutputSize as it was.
    bool ok = false;
    const int fromEdit = m_sizeEdit->text().toInt(&ok);
    if (ok && fromEdit > 0) m_session.m_nOutputSize = static_cast<unsigned>(fromEdit);
    // Makes the next PaintOriginalView fill the background before it draws; that paint clears the
    // flag again.
    m_bEraseOriginal = true;
    core::ApplyOutputSize(m_session, OriginalInner());
    SyncZoomMarks();
    UpdateSizeTexts();
    RenderOutputView();
    // Comes after the render, so that the control's size is worked out from the session as the
    // render left it.
    SizeOutputView();
    // The frame's extent follows the output's proportions; show the new one.
    InvalidateOriginalView();
}

void CMainDlg::ResetZoom() {
    InvalidateCropFrame();
    core::ResetZoom(m_session, OriginalInner());
    m_zoomSlider->SetPosition(100);
    InvalidateCropFrame();
    UpdateSizeTexts();
    RenderOutputView();
}

// The core call is the argument, so it has finished, with any change to the session, before
// ShowOutputSize reads the output size.
void CMainDlg::FitSizeSliderRange() { ShowOutputSize(core::FitSizeSliderRange(m_session)); }

// The marked stretch runs from 0 to m_nZoomMark. The old one is cleared first, so call this after
// the core has changed the mark.
void CMainDlg::SyncZoomMarks() {
    m_zoomSlider->ClearSelection();
    m_zoomSlider->SetSelection(0, m_session.m_nZoomMark);
}

void CMainDlg::ShowAdjustmentPercents() {
    auto show = [this](int id, int percent) {
        m_controls.Get<QLabel>(id)->setText(QString::fromStdString(core::PercentText(percent)));
    };
    show(IDC_SMOOTH_PERCENT, m_session.m_nSmoothAmount);
    show(IDC_SHARPEN_PERCENT, m_session.m_nSharpenAmount);
    // One light slider feeds both labels; the core turns its position into a darkening and a
    // lightening percentage.
    show(IDC_DARKEN_PERCENT, core::DarkeningPercent(m_session.m_nLightPos));
    show(IDC_LIGHTEN_PERCENT, core::LighteningPercent(m_session.m_nLightPos));
}

void CMainDlg::SetSizeEdit(unsigned size) { m_sizeEdit->setText(QString::number(size)); }

// Repaints just the frame's outline. Call it before the frame changes, to clear the old outline,
// and again afterwards, to draw the new one; leaving out the first call would leave the old lines
// on screen. The frame is in dialog coordinates and the view's update wants its own, hence the
// shift by the view's position.
void CMainDlg::InvalidateCropFrame() {
    const QRegion outline = ui::FrameOutline(ToFrame(m_session.m_rcCropFrame));
    if (!outline.isEmpty()) m_originalView->update(outline.translated(-m_originalView->pos()));
}

bool CMainDlg::CropCoversWholeSource() const {
    const core::Rect& crop = m_session.m_rcCrop;
    const long long w = m_session.m_nSrcWidth, h = m_session.m_nSrcHeight;
    // One pixel of tolerance per axis: for a 300 x 225 source a crop of 299 x 224 still counts as
    // whole, one 298 wide does not. The signed 64-bit values keep a size of 0 minus 1 at -1
    // instead of wrapping.
    return crop.right - crop.left >= w - 1 && crop.bottom - crop.top >= h - 1;
}

// Decides both the cursor and whether a press starts a drag, so the two always agree. A crop that
// covers the whole source has nowhere to move and does not count.
bool CMainDlg::OverMovableFrame(QPoint client) const {
    return m_session.HasSource() &&
           ToFrame(m_session.m_rcCropFrame).Contains(client.x(), client.y()) &&
           !CropCoversWholeSource();
}

void CMainDlg::UpdateCursor(QPoint client) {
    const bool show = OverMovableFrame(client);
    // Mouse moves come in quickly, so the cursor is touched only when the answer changes.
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
    // Three bytes per pixel: a 200 x 150 view needs 90000 bytes. A smaller or missing buffer is
    // not drawn, so sizes that are ahead of the buffer cannot cause a read past its end. The cast
    // comes first so that the product is computed in size_t.
    if (view && static_cast<size_t>(w) * h * 3 <= view.size)
        ui::DrawRgb(painter, view.data(), w, h, inner.topLeft());
    // The frame goes on after the picture, which would otherwise cover it. It is shifted from
    // dialog to view coordinates: a left edge of 30 with the view at x = 10 is drawn at 20.
    if (m_session.HasSource()) {
        const QPoint origin = m_originalView->pos();
        ui::DrawInvertedFrame(painter,
                              ToFrame(m_session.m_rcCropFrame).Translated(-origin.x(), -origin.y()));
    }
}

void CMainDlg::PaintOutputView(QPainter& painter, const QRect& inner) {
    m_session.m_strStatus = "Displaying";
    const core::PixelBuffer& view = m_session.m_pOutputView;
    // The view holds the rendition reduced by the display ratio: 1200 x 900 at ratio 2 is drawn as
    // 600 x 450. A ratio of 0 counts as 1, which avoids a division by zero.
    const unsigned n = m_session.m_nDisplayRatio != 0 ? m_session.m_nDisplayRatio : 1;
    const unsigned w = m_session.m_nRenderWidth / n, h = m_session.m_nRenderHeight / n;
    if (view && static_cast<size_t>(w) * h * 3 <= view.size)
        ui::DrawRgb(painter, view.data(), w, h, inner.topLeft());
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
        dialog.setNameFilters(QtNameFilters(kOpenFilter));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    // An empty path means that the choice was cancelled; session and folder stay as they are.
    if (path.isEmpty()) return;
    // Stored before the load, so the next Open starts in this folder even if the file cannot be
    // loaded.
    m_session.m_strInputDir = platform::FolderOf(ToPath(path));
    LoadInteractive(path);
}

bool CMainDlg::LoadInteractive(const QString& path) {
    return core::LoadSourceImage(m_session, *this, ToPath(path));
}

void CMainDlg::OnSave() { core::SaveOutput(m_session, *this); }

// OK saves, then ends the dialog. A failed save (already reported) keeps the window open, so the
// calling program never takes exit code 0 for an output that was not written.
void CMainDlg::OnOk() {
    if (core::SaveOutput(m_session, *this)) accept();
}

void CMainDlg::OnZoomIn() {
    // Zooming in lowers the position by one and stops at 0; OnZoomOut raises it by one and stops
    // at 100.
    const int z = m_zoomSlider->Position() - 1;
    OnZoomButton(z > 0 ? z : 0);
}

void CMainDlg::OnZoomOut() {
    const int z = m_zoomSlider->Position() + 1;
    OnZoomButton(z >= 100 ? 100 : z);
}

void CMainDlg::OnZoomButton(int zoom) {
    m_zoomSlider->SetPosition(zoom);
    m_session.m_nZoom = zoom;
    // The flag is up just while the core computes the geometry, and is lowered again before the
    // frame is fitted.
    m_session.m_bZoomTracking = true;
    core::ComputeGeometry(m_session, zoom);
    m_session.m_bZoomTracking = false;
    InvalidateCropFrame();
    core::FitOriginalView(m_session, OriginalInner());
    InvalidateCropFrame();
    UpdateSizeTexts();
    // Rendered after the frame is placed, so the output view shows the crop the frame shows.
    RenderOutputView();
}

void CMainDlg::OnRotate(bool right) {
    if (right)
        core::RotateRight(m_session);
    else
        core::RotateLeft(m_session);
    RenderOutputView();
    // Id 0 belongs to no slider: it has OnHScroll recompute the geometry and refit the view at the
    // current zoom, now that the source is turned. ApplyOutputSize then brings size texts, output
    // view and its control into line.
    OnHScroll(0, ui::ScrollCode::EndScroll);
    ApplyOutputSize();
}

void CMainDlg::OnAutoUpdate() {
    m_session.m_bAutoUpdate = m_autoUpdate->isChecked();
    // Renders whichever way the box was switched, so blur or light changes made while it was off
    // show up now.
    RenderOutputView();
}

void CMainDlg::OnHScroll(int id, ui::ScrollCode code) {
    const bool end = code == ui::ScrollCode::EndScroll;
    // What a released slider does to the output: zoom renders in any case, size leaves it to
    // ApplyOutputSize below, and blur, light and id 0 follow the auto-update box.
    const bool rerender = id == IDC_ZOOM_SLIDER   ? true
                          : id == IDC_SIZE_SLIDER ? false
                                                  : m_session.m_bAutoUpdate;
    const core::Rect inner = OriginalInner();
    switch (id) {
        case IDC_ZOOM_SLIDER:
            // While the thumb is dragged, the geometry, the frame and the texts follow it, but the
            // costly render waits for EndScroll. Other scroll codes do nothing for this slider.
            if (code == ui::ScrollCode::ThumbTrack) {
                const int z = m_zoomSlider->Position();
                InvalidateCropFrame();
                m_session.m_nZoom = z;
                m_session.m_bZoomTracking = true;
                core::ComputeGeometry(m_session, z);
                core::FitOriginalView(m_session, inner);
                InvalidateCropFrame();
                UpdateSizeTexts();
            } else if (end) {
                const int z = m_zoomSlider->Position();
                m_session.m_nZoom = z;
                m_session.m_bZoomTracking = true;
                core::ComputeGeometry(m_session, z);
                core::FitOriginalView(m_session, inner);
                UpdateSizeTexts();
                InvalidateOriginalView();
                if (rerender) RenderOutputView();
            }
            break;
        case IDC_SIZE_SLIDER: {
            const int n = m_sizeSlider->Position();
            // A negative position is raised to 0 before the cast, which would otherwise turn it
            // into a huge size.
            m_session.m_nOutputSize = static_cast<unsigned>(n > 0 ? n : 0);
            SetSizeEdit(m_session.m_nOutputSize);
            core::FitTargetToOutputSize(m_session);
            if (end) {
                const int z = m_zoomSlider->Position();
                m_session.m_nZoom = z;
                m_session.m_bZoomTracking = true;
                core::ComputeGeometry(m_session, z);
                core::FitOriginalView(m_session, inner);
                UpdateSizeTexts();
                // The frame's extent changed with the output's shape; show it in both modes.
                InvalidateOriginalView();
                // A hosted session gets the new geometry and texts on release, but no render from
                // here.
                if (m_session.m_bStandalone) ApplyOutputSize();
            }
            break;
        }
        case IDC_BLUR_SLIDER:
            // The position and the percentages follow the slider at each scroll code; rendering
            // needs both the release and the auto-update box.
            core::SetBlurPosition(m_session, m_blurSlider->Position());
            ShowAdjustmentPercents();
            if (end && rerender) RenderOutputView();
            break;
        case IDC_LIGHT_SLIDER:
            core::SetLightPosition(m_session, m_lightSlider->Position());
            ShowAdjustmentPercents();
            if (end && rerender) RenderOutputView();
            break;
        case 0:
            if (end) {
                const int z = m_zoomSlider->Position();
                m_session.m_nZoom = z;
                m_session.m_bZoomTracking = true;
                core::ComputeGeometry(m_session, z);
                core::FitOriginalView(m_session, inner);
                UpdateSizeTexts();
                InvalidateOriginalView();
                if (rerender) RenderOutputView();
            }
            break;
        default: break;
    }
    // One reset for all the branches above, so that the tracking flag never stays up after a
    // scroll.
    m_session.m_bZoomTracking = false;
}

// ---- Mouse: dragging the crop frame ------------------------------------------------------

void CMainDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && OverMovableFrame(p)) {
        const core::Rect inner = OriginalInner();
        m_bDragging = true;
        // The centre is kept relative to the view's inner area: a press at (112, 72) with the area
        // starting at (12, 22) stores (100, 50). The frame stays put until the first move, which
        // centres it on the pointer.
        m_session.m_ptCropCentre = {p.x() - inner.left, p.y() - inner.top};
    }
    QDialog::mousePressEvent(event);
}

// While dragging only the frame's outline is repainted; the pipeline waits for the release.
void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_bDragging) {
        const core::Rect inner = OriginalInner();
        const core::Point centre{p.x() - inner.left, p.y() - inner.top};
        InvalidateCropFrame();
        core::PlaceCropFrame(m_session, centre, inner);
        InvalidateCropFrame();
        UpdateSizeTexts();
        // Stored after the placement, so PlaceCropFrame starts with the centre of the previous
        // step still in the session.
        m_session.m_ptCropCentre = centre;
    }
    UpdateCursor(p);
    QDialog::mouseMoveEvent(event);
}

void CMainDlg::mouseReleaseEvent(QMouseEvent* event) {
    // One render for the whole drag, made from the crop where the frame was dropped. A release
    // without a drag renders nothing.
    if (m_bDragging) RenderOutputView();
    m_bDragging = false;
    UpdateCursor(event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

void CMainDlg::leaveEvent(QEvent* event) {
    // A point outside the client area cannot lie in the frame, so this restores the normal cursor
    // when the pointer leaves.
    UpdateCursor(QPoint(-1, -1));
    QDialog::leaveEvent(event);
}

// ---- Drag and drop -----------------------------------------------------------------------

void CMainDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the enter event was accepted, so data without URLs never gets to
    // dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainDlg::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // A hosted session works on the files it was started with, so a dropped file is answered with
    // a message instead of being loaded.
    if (!m_session.m_bStandalone) {
        core::ShowSessionMessage(m_session, kDropRefused);
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, and only if it names a local file; further files in the same drop
    // are ignored.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    LoadInteractive(urls.front().toLocalFile());
}

}  // namespace trimora
