/*
 * Runs a picture session's window: buttons, sliders, mouse and drops become core actions on
 * m_model, and each returns a ViewUpdate telling what to repaint. Run carries out the quick ones
 * on the window's thread, then shows the update, refreshes the live file size and reports the
 * error. RunOnWorker does long work on a copy of the session while a nested event loop keeps the
 * window painting, then takes the copy back. The live file size is measured in the background on
 * yet another copy, and a generation number discards outdated results. StartWindow must have run
 * before progress and the live size are shown.
 */
#include "ui/session_window.h"

#include "core/errors/error_report.h"
#include "core/files/file_types.h"
#include "core/files/library_errors.h"
#include "core/files/saving.h"
#include "core/geometry/geometry.h"
#include "core/runs/many_pictures.h"
#include "core/session/adjustments.h"
#include "core/session/view_texts.h"
#include "core/session/worker_copy.h"
#include "platform/message_box.h"
#include "platform/qt_file_filter.h"
#include "ui/wait_cursor.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <cmath>
#include <stop_token>

namespace ui {
namespace {

using namespace session_ids;

// The reverse of ToPath: the core's paths are bytes in Qt's file name encoding and must be decoded
// the same way.
QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

constexpr const char* kOpenTitle = "File to load";

// The live file size is worked out once the session has been still this long, so that a run of
// changes (a slider held down, the keyboard's repeat) starts one encode, not one per step.
constexpr int kLiveFileSizeDelayMs = 15;
// A long piece of work shows its Cancel once it has run this long.
constexpr int kStopWorkDelayMs = 300;

// "≈ 84 KB" with the user's locale's digits and separators, in 1024-based units as the size
// limit counts them: bytes below one kilobyte, whole kilobytes, megabytes to a tenth.
QString ApproximateSizeText(uint64_t bytes) {
    const QLocale locale;
    const QString approximately = QStringLiteral("\u2248 ");
    if (bytes < 1024) return approximately + locale.toString(qulonglong{bytes}) + " bytes";
    // 86016 bytes give 84 KB. Just below the megabyte the rounding can reach 1024 KB: 1048575
    // bytes are 1023.999 kilobytes.
    if (bytes < 1024 * 1024)
        return approximately + locale.toString(std::round(double(bytes) / 1024), 'f', 0) + " KB";
    // 1572864 bytes give 1.5, with the locale's decimal sign.
    return approximately + locale.toString(double(bytes) / (1024 * 1024), 'f', 1) + " MB";
}

// Input the window does not take while long work runs.
bool IsInput(QEvent::Type type) {
    // Paint, timer and queued-call events are not listed, so the window goes on drawing itself and
    // its progress while input is held back.
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu: return true;
        default: return false;
    }
}

// Marks a view's paint as under way for its duration.
class PaintScope {
public:
    // The former value is put back rather than false: in a nested paint the inner scope restores
    // true, and only the outermost one clears the flag.
    explicit PaintScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~PaintScope() { m_flag = m_was; }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

FrameRect ToFrame(const core::PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Arrow keys, page clicks and any other code count as a single step.
core::ScrollPhase PhaseOf(ScrollCode code) {
    switch (code) {
        case ScrollCode::ThumbTrack: return core::ScrollPhase::Tracking;
        case ScrollCode::EndScroll: return core::ScrollPhase::End;
        default: return core::ScrollPhase::Step;
    }
}

}  // namespace

SessionWindow::SessionWindow(core::ImageSession& session, const ImgModule& pictures,
                             const DialogTemplate& dialogTemplate, const QCursor& moveCursor,
                             QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_pictures(pictures),
      m_moveCursor(moveCursor),
      m_model(session) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    // Without a pressed button Qt sends move events only when tracking is on, and the move cursor
    // over the frame depends on them.
    setMouseTracking(true);

    m_controls = BuildDialogControls(this, dialogTemplate, DialogUnits::ForScreen());
    m_originalView = m_controls.Get<ImageView>(IDC_ORIGINAL_VIEW);
    m_outputView = m_controls.Get<ImageView>(IDC_OUTPUT_VIEW);
    m_zoomSlider = m_controls.Get<Trackbar>(IDC_ZOOM_SLIDER);
    m_sizeSlider = m_controls.Get<Trackbar>(IDC_SIZE_SLIDER);
    m_blurSlider = m_controls.Get<Trackbar>(IDC_BLUR_SLIDER);
    m_sizeEdit = m_controls.Get<QLineEdit>(IDC_SIZE_EDIT);
    m_liveFileSize = m_controls.Get<QLabel>(IDC_LIVE_FILE_SIZE);
    m_stopWork = m_controls.Get<QPushButton>(IDC_STOP_WORK);
    m_stopWork->setToolTip(QStringLiteral("Stop this operation"));
    connect(m_stopWork, &QPushButton::clicked, this, [this] { CancelWork(); });
    // Starting a single-shot timer again restarts its count, which is what lets a run of changes
    // end in one measurement.
    m_liveFileSizeDelay.setSingleShot(true);
    m_liveFileSizeDelay.setInterval(kLiveFileSizeDelayMs);
    connect(&m_liveFileSizeDelay, &QTimer::timeout, this, [this] { StartLiveFileSize(); });
    m_progress = std::make_unique<ProgressDisplay>(m_controls.Get<QLabel>(IDC_STATUS),
                                                   m_controls.Get<QLabel>(IDC_OUTPUT_INFO),
                                                   m_controls.Get<QProgressBar>(IDC_PROGRESS));

    // Both views paint inside a PaintScope, so that ShowProgress can tell it was reached from a
    // paint and return.
    m_originalView->SetPaintFunction([this](QPainter& painter, const QRect& inner) {
        const PaintScope painting(m_bPainting);
        PaintOriginalView(painter, inner);
    });
    m_outputView->SetPaintFunction([this](QPainter& painter, const QRect& inner) {
        const PaintScope painting(m_bPainting);
        PaintOutputView(painter, inner);
    });
}

// The measuring job holds this and must end before the members go. The progress callback was given
// this window too, so it is taken out.
SessionWindow::~SessionWindow() {
    m_liveFileSizeWork.Stop();
    m_liveFileSizeWork.Wait();
    core::InstallProgressCallback(nullptr);
}

void SessionWindow::ConnectSharedControls() {
    auto button = [this](int id) { return m_controls.Get<QPushButton>(id); };
    connect(button(IDC_OPEN), &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(button(IDC_SAVE), &QPushButton::clicked, this, [this] { Save(); });
    connect(button(IDOK), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(button(IDCANCEL), &QPushButton::clicked, this, [this] { reject(); });
    connect(button(IDC_ZOOM_IN), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::ZoomIn(m_model); }); });
    connect(button(IDC_ZOOM_OUT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::ZoomOut(m_model); }); });
    connect(button(IDC_ROTATE_RIGHT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::Rotate(m_model, core::Turn::Right); }); });
    connect(button(IDC_ROTATE_LEFT), &QPushButton::clicked, this,
            [this] { Apply([this] { return core::Rotate(m_model, core::Turn::Left); }); });
    AddSlider(IDC_ZOOM_SLIDER, &core::ChangeZoom);
    AddSlider(IDC_SIZE_SLIDER, &core::ChangeOutputSize);
    AddSlider(IDC_BLUR_SLIDER, &core::AdjustSmoothSharpen);
}

// The slider and its action are kept by id, and OnHScroll finds them there; a slider that is not
// registered here does nothing when moved.
void SessionWindow::AddSlider(int id, SliderAction action) {
    auto* slider = m_controls.Get<Trackbar>(id);
    m_sliders[id] = {slider, action};
    connect(slider, &Trackbar::Scrolled, this,
            [this, id](ScrollCode code) { OnHScroll(id, code); });
}

// ---- Start-up ----------------------------------------------------------------------------

void SessionWindow::StartWindow(std::span<const PictureResource> icons,
                                std::span<const session_ids::ToolTipBinding> toolTips,
                                std::span<const StringResource> strings) {
    // While this is false, ShowProgress and RefreshLiveFileSize return at once, so opening the
    // first picture neither paints progress nor starts a measurement.
    m_bStarted = false;
    // The installed theme's icon (named after the program) where there is one, else our own.
    setWindowIcon(QIcon::fromTheme(QString::fromStdString(m_session.Title()).toLower(),
                                   LoadIconResource(icons, IDR_MAINFRAME)));
    InitControls();
    core::InstallProgressCallback(this);
    // The session is told the drawing area inside the view's border, not the size of the whole
    // control.
    const QSize area = m_originalView->InnerRect().size();
    core::BeginWindowSession(
        m_model, {static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height())});

    // A hosted window shows OK and hides Open and Save; a standalone one shows Open and Save and
    // hides OK.
    const bool hosted = !m_session.mode.m_bStandalone;
    auto* open = m_controls.Get<QPushButton>(IDC_OPEN);
    auto* save = m_controls.Get<QPushButton>(IDC_SAVE);
    m_controls.Get<QPushButton>(IDOK)->setVisible(hosted);
    save->setVisible(!hosted);
    if (hosted) open->setVisible(false);
    StopWorkOnSource();
    Apply([this] { return core::OpenFirstImage(m_model, m_pictures); });

    InitControls();
    core::SetUpOutputSize(m_model);
    ReflectSession();
    open->setEnabled(!hosted);
    save->setEnabled(!hosted);

    // From here on progress and the live size work, so the first measurement is asked for
    // explicitly just below.
    m_bStarted = true;
    ShowProgress(99);
    RefreshLiveFileSize();
    for (const session_ids::ToolTipBinding& tool : toolTips) {
        // A window's template may lack a control named in the table; its tool tip is then skipped.
        if (QWidget* control = m_controls.Find(tool.controlId))
            control->setToolTip(LoadStringResource(strings, tool.stringId));
    }
    if (!hosted) {
        Apply([this] { return core::UpdateOutputSize(m_model); });
        m_controls.Get<QPushButton>(IDCANCEL)->setText(QStringLiteral("Exit"));
    }
}

void SessionWindow::SetButtonIcon(int buttonId, std::span<const PictureResource> pictures,
                                  int iconId) {
    auto* button = m_controls.Get<QPushButton>(buttonId);
    button->setIcon(LoadIconResource(pictures, iconId));
    button->setIconSize(QSize(16, 16));
}

void SessionWindow::InitSharedControls(std::span<const PictureResource> pictures) {
    SetButtonIcon(IDC_ZOOM_IN, pictures, IDI_ZOOM_IN);
    SetButtonIcon(IDC_ZOOM_OUT, pictures, IDI_ZOOM_OUT);
    SetButtonIcon(IDC_ROTATE_RIGHT, pictures, IDI_ROTATE_RIGHT);
    SetButtonIcon(IDC_ROTATE_LEFT, pictures, IDI_ROTATE_LEFT);
    m_blurSlider->SetRange(0, 20);
    m_blurSlider->SetPageSize(2);
    m_zoomSlider->SetRange(0, 100);
    m_zoomSlider->SetPageSize(10);
    m_controls.Get<QProgressBar>(IDC_PROGRESS)->setRange(0, 100);
}

void SessionWindow::ReflectSharedControls(const std::string& outputInfo) {
    const core::ImageSession& s = m_session;
    m_zoomSlider->SetPosition(s.geometry.m_nZoom);
    m_zoomSlider->SetSelection(0, s.geometry.m_nZoomMark);
    // The size slider's range belongs to the session, so it is set on every refresh and not once
    // in InitSharedControls as for the other two.
    m_sizeSlider->SetRange(s.geometry.m_sizeSlider.minimum, s.geometry.m_sizeSlider.maximum);
    m_sizeSlider->SetPageSize(s.geometry.m_sizeSlider.pageSize);
    m_sizeSlider->SetPosition(s.geometry.m_sizeSlider.position);
    // setText would move the text cursor to the end and drop the selection and undo history, so a
    // field that already shows the number is left alone while the user types.
    if (const QString size = QString::number(s.geometry.m_nOutputSize); m_sizeEdit->text() != size)
        m_sizeEdit->setText(size);
    m_blurSlider->SetPosition(s.adjustments.m_nBlurPos);
    SetPercent(IDC_SMOOTH_PERCENT, s.adjustments.m_nSmoothAmount);
    SetPercent(IDC_SHARPEN_PERCENT, s.adjustments.m_nSharpenAmount);
    SetFittedText(m_controls.Find(IDC_ORIGINAL_INFO),
                  QString::fromStdString(core::OriginalInfoText(s)));
    SetFittedText(m_controls.Find(IDC_OUTPUT_INFO), QString::fromStdString(outputInfo));
}

void SessionWindow::SetPercent(int id, int percent) {
    m_controls.Get<QLabel>(id)->setText(QString::fromStdString(core::PercentText(percent)));
}

// ---- Running actions ---------------------------------------------------------------------

void SessionWindow::ShowUpdate(const core::ViewUpdate& update, const core::PixelRect& frameBefore) {
    ReflectSession();
    // Only ever set here, never cleared: the erase stays due until DrawOriginalView has done it,
    // even if another update comes first.
    if (update.eraseOriginal) m_bEraseOriginal = true;
    if (update.sizeOriginalView) {
        const core::Size area = m_session.view.m_szViewArea;
        // Two pixels of border on each side: a 300 by 200 area needs a 304 by 204 view. ViewOrigin
        // counts on the same two pixels.
        m_originalView->resize(static_cast<int>(area.width) + 4, static_cast<int>(area.height) + 4);
    }
    if (update.sizeOutputView) SizeOutputView();
    // The old outline has to be repainted to remove it and the new one to show it.
    if (m_session.geometry.m_rcCropFrame != frameBefore) {
        InvalidateFrame(frameBefore);
        InvalidateFrame(m_session.geometry.m_rcCropFrame);
    }
    if (update.originalView) m_originalView->update();
    m_nRenderCount += update.outputRenders;
    if (update.outputRenders > 0) m_outputView->update();
    if (update.title) UpdateTitle();
}

// For actions that may take a while: shows the wait cursor and first stops a live measurement in
// progress. Track does neither, which suits calls made on every mouse move.
void SessionWindow::Apply(const std::function<core::ViewUpdate()>& action) { Run(action, true); }

void SessionWindow::Track(const std::function<core::ViewUpdate()>& action) { Run(action, false); }

void SessionWindow::Run(const std::function<core::ViewUpdate()>& action, bool busy) {
    // Taken before the action, which may move the frame; ShowUpdate needs the old place to wipe
    // it.
    const core::PixelRect frameBefore = m_session.geometry.m_rcCropFrame;
    core::ViewUpdate update;
    {
        // The inner scope ends the wait cursor before the update is shown and before an error is
        // reported.
        std::optional<WaitCursor> wait;
        if (busy) {
            StopLiveFileSizeInProgress();
            wait.emplace();
        }
        update = action();
    }
    ShowUpdate(update, frameBefore);
    RefreshLiveFileSize();
    // Reported last, when the window already shows the state the action left behind.
    Report(update.error);
}

// A cancelled operation was stopped by the user: nothing to report.
void SessionWindow::Report(const core::Error& error) {
    if (core::IsCancelled(error)) return;
    core::ReportError(m_session.Title(), error);
}

// Actions render, paints only draw; should a paint ever reach the library, the display is not
// painted inside that paint (the backing store is busy) and keeps its settled state.
void SessionWindow::ShowProgress(int percent) {
    ShowProgress(percent, QString::fromStdString(m_session.view.m_strStatus));
}

void SessionWindow::ShowProgress(int percent, const QString& status) {
    if (!m_bStarted || m_bPainting) return;
    m_progress->Show(percent, core::ProgressHideThreshold(m_session), status);
}

// ---- Long work and the live file size ----------------------------------------------------

void SessionWindow::RunOnWorker(const std::function<void(core::ImageSession&)>& work) {
    StopLiveFileSizeInProgress();
    // The worker changes only this copy, so the window can go on painting from m_session
    // meanwhile.
    core::ImageSession copy = core::CopyForWorker(m_session);
    // The nested loop keeps this call from returning while events are still handled. The job
    // refers to copy, work and loop on this stack frame, so nothing may leave the method before
    // m_longWork.Wait has returned.
    QEventLoop loop;
    QTimer showStop;
    showStop.setSingleShot(true);
    connect(&showStop, &QTimer::timeout, m_stopWork, &QWidget::show);
    m_bWorking = true;
    // Installed on the application, because input goes straight to the child controls and would
    // not pass through the window's own handlers.
    qApp->installEventFilter(this);
    showStop.start(kStopWorkDelayMs);
    {
        const WaitCursor busy;
        m_longWork.Start([this, &copy, &work, &loop](std::stop_token stop) -> Delivery {
            {
                // The status word is the copy's, read on the thread that sets it.
                const WorkerProgress progress(std::move(stop), [this, &copy](int percent) {
                    // Called on the worker's thread. The percent and the status text are captured
                    // by value and queued, so the widgets are touched only on the window's thread.
                    QMetaObject::invokeMethod(
                        this,
                        [this, percent, status = QString::fromStdString(copy.view.m_strStatus)] {
                            ShowProgress(percent, status);
                        },
                        Qt::QueuedConnection);
                });
                work(copy);
            }
            return [&loop] { loop.quit(); };
        });
        loop.exec();
        m_longWork.Wait();
    }
    qApp->removeEventFilter(this);
    // Stopped before the button is hidden; otherwise a late timeout could show Cancel again with
    // no work running.
    showStop.stop();
    m_stopWork->hide();
    // Must be cleared before RefreshLiveFileSize, which does nothing while long work is marked as
    // running.
    m_bWorking = false;
    ShowProgress(100);
    // Reached after a cancel as well: the copy goes back whatever way the work ended.
    Act(core::TakeBackWork, std::move(copy));
    RefreshLiveFileSize();
}

// Only a request: RunOnWorker goes on waiting until the work itself returns.
void SessionWindow::CancelWork() {
    if (m_bWorking) m_longWork.Stop();
}

bool SessionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!m_bWorking || !watched->isWidgetType()) return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Other top-level windows, such as a message box, keep their input; only this window and the
    // controls in it are held back.
    if (widget->window() != this) return QDialog::eventFilter(watched, event);
    // Closing the window, or Escape, asks the work to stop; the window stays.
    if (event->type() == QEvent::Close && widget == this) {
        CancelWork();
        event->ignore();
        return true;
    }
    // Tested before the exemption for the Cancel button, so Escape also works while that button
    // has the focus.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelWork();
        return true;
    }
    // The one control that must still take clicks and keys while the work runs.
    if (widget == m_stopWork) return QDialog::eventFilter(watched, event);
    return IsInput(event->type());
}

// Unlike StopLiveFileSizeInProgress, this waits for the job to end and also drops a finished
// figure's record, so the next refresh measures anew. It runs before another picture is opened.
void SessionWindow::StopWorkOnSource() {
    m_liveFileSizeWork.Stop();
    m_liveFileSizeWork.Wait();
    m_liveFileSizeOf.reset();
}

QString SessionWindow::LiveFileSizeText() const { return m_liveFileSize->text(); }

// A live figure still being worked out would only slow the work about to run down (and most
// work changes the file it is for); it starts again afterwards. One already shown stays.
void SessionWindow::StopLiveFileSizeInProgress() {
    // Bytes are there only once a measurement has succeeded. An "Above the limit" result has none,
    // so it is dropped here too and worked out again afterwards.
    if (m_liveFileSizeBytes) return;
    m_liveFileSizeWork.Stop();
    m_liveFileSizeOf.reset();
    m_liveFileSizeDelay.stop();
}

void SessionWindow::RefreshLiveFileSize() {
    if (!m_bStarted || m_bWorking) return;
    // Many actions change only the view; as long as the next save would write the same file, the
    // figure or the pending measurement stays.
    if (m_liveFileSizeOf && core::SameNextSave(*m_liveFileSizeOf, m_session)) return;
    // The figure shown (or being worked out) is for a file the save no longer writes.
    ++m_liveFileSizeGeneration;
    // The job is not waited for. A result already on its way is discarded by its old generation
    // number.
    m_liveFileSizeWork.Stop();
    ShowLiveFileSize({});
    m_liveFileSizeOf.reset();
    m_liveFileSizeDelay.stop();
    // During a drag every move would call for a new figure; the release goes through Apply, which
    // comes back here with dragging over.
    if (m_session.view.m_bDragging || !m_session.HasSource()) return;
    // Kept as the record of what the figure is for, to be compared on the next refresh;
    // StartLiveFileSize measures a copy of its own.
    m_liveFileSizeOf = core::CopyForWorker(m_session);
    // Changes at 0 and 10 ms restart the 15 ms wait, so one measurement starts, at about 25 ms.
    m_liveFileSizeDelay.start();
}

void SessionWindow::StartLiveFileSize() {
    if (!m_liveFileSizeOf || m_bWorking) return;
    // The job owns this copy, so the user can go on changing the session while the file is being
    // encoded.
    auto copy = std::make_shared<core::ImageSession>(core::CopyForWorker(m_session));
    m_liveFileSizeWork.Start([this, copy, generation = m_liveFileSizeGeneration](
                                 const std::stop_token& stop) -> Delivery {
        core::NextSaveSize size;
        {
            // Carries the stop request but no progress function: a background measurement must not
            // move the window's bar.
            const WorkerProgress progress(stop, nullptr);
            size = core::MeasureNextSave(*copy);
        }
        if (stop.stop_requested()) return {};
        // Runs after the measurement, when the session may have moved on: a job started as
        // generation 4 shows nothing once a refresh has made it 5.
        return [this, size = std::move(size), generation] {
            if (generation == m_liveFileSizeGeneration) ShowLiveFileSize(size);
        };
    });
}

// An empty result, as passed by RefreshLiveFileSize, blanks the label. Of the errors only an unmet
// size limit gets a text; the others leave the label blank too.
void SessionWindow::ShowLiveFileSize(const core::NextSaveSize& size) {
    m_liveFileSizeBytes = size.bytes;
    QString exact = QStringLiteral("Size of the file a save writes now");
    if (size.bytes) {
        m_liveFileSize->setText(ApproximateSizeText(*size.bytes));
        exact += QStringLiteral(": %1 bytes").arg(QLocale().toString(qulonglong{*size.bytes}));
    } else if (size.error.code() == core::Error::Code::LimitNotMet) {
        m_liveFileSize->setText(QStringLiteral("Above the limit"));
    } else {
        m_liveFileSize->clear();
    }
    m_liveFileSize->setToolTip(exact);
}

void SessionWindow::OnHScroll(int id, ScrollCode code) {
    const auto found = m_sliders.find(id);
    if (found == m_sliders.end()) return;
    const auto [slider, action] = found->second;
    // Read once, so the action gets the position that belongs to this scroll event.
    const int position = slider->Position();
    const core::ScrollPhase phase = PhaseOf(code);
    const auto run = [&, action = action] { return action(m_model, position, phase); };
    // Dragging the zoom thumb only moves the frame: no wait cursor for it.
    if (id == IDC_ZOOM_SLIDER && phase != core::ScrollPhase::End)
        Track(run);
    else
        Apply(run);
}

// ---- Files -------------------------------------------------------------------------------

QStringList SessionWindow::ChooseOpenFiles(const std::string& initialFolder, bool several) {
    // A chooseOpenFiles function, when set, answers in place of the dialog.
    if (chooseOpenFiles) return chooseOpenFiles();
    QFileDialog dialog(this, QString::fromUtf8(kOpenTitle), FromPath(initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(
        platform::QtNameFilterList(core::kOpenDialogFilter, platform::FilterLabel::NameWithPatterns)
            .NameFilters());
    // Cancelling gives an empty list, which OpenPaths ignores.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// Loads the first path into the window and offers the whole list as a batch when there is more to
// it: one file is just opened, while two files or a single folder also bring the offer.
void SessionWindow::OpenPaths(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QString first = paths.front();
    const bool folder = QFileInfo(first).isDir();
    if (folder) {
        // A folder is represented in the window by the first picture planned from it, without
        // looking into sub-folders.
        const core::PictureList inFolder = core::PlanPictures({{ToPath(first)}, false, {}, {}});
        if (!inFolder.pictures.empty()) first = FromPath(inFolder.pictures.front().source.string());
    }
    // Taken before the load, so the batch gets the settings as they stood when the files were
    // chosen.
    const core::PictureSettings settings = core::SettingsForOtherPictures(m_session);
    LoadInteractive(first);
    if (paths.size() > 1 || folder) OfferManyPictures(paths, settings);
}

bool SessionWindow::LoadInteractive(const QString& path) {
    // The measurement belongs to the picture about to be replaced, so it has to be over first.
    StopWorkOnSource();
    bool loaded = false;
    Apply([&] {
        core::ViewUpdate update = core::OpenImageFile(m_model, ToPath(path));
        // Noted inside the action, because Apply reports the error but does not return it.
        loaded = !update.error;
        return update;
    });
    return loaded;
}

std::optional<core::SaveDialogChoice> SessionWindow::AskSaveFile(
    const core::SaveDialogRequest& request) {
    QFileDialog dialog(this, QString::fromStdString(request.title),
                       FromPath(request.initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the request, hence the reversal.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    const platform::QtNameFilterList filters(request.filter,
                                             platform::FilterLabel::NameWithPatterns);
    dialog.setNameFilters(filters.NameFilters());
    if (const QString selected = filters.NameFilterOfIndex(request.selectedFilter);
        !selected.isEmpty())
        dialog.selectNameFilter(selected);
    dialog.selectFile(QString::fromStdString(request.initialFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const int index = filters.IndexOfNameFilter(dialog.selectedNameFilter());
    // Filter numbers start at 1, and a filter that is not found falls back to the first.
    return core::SaveDialogChoice{ToPath(dialog.selectedFiles().front()), index > 0 ? index : 1};
}

// Returns true only when the file was written. A cancelled dialog gives false just like a failure,
// and OnOk then keeps the window open.
bool SessionWindow::Save() {
    std::optional<core::SaveDialogChoice> choice;
    if (!core::SavesWithoutDialog(m_session)) {
        choice = AskSaveFile(MakeSaveRequest());
        if (!choice) return false;
    }
    const core::Error error = choice ? SaveChosenFile(*choice) : RunLong(core::SaveOutput);
    Report(error);
    // A successful save may still differ from what was asked for, so the user is told when the
    // output was shrunk.
    if (const std::string shrunk = core::ShrunkOutputText(m_session); !error && !shrunk.empty()) {
        platform::ShowMessageBox(m_session.Title(),
                                 m_session.files.m_strOutputFile + ": " + shrunk + ".",
                                 platform::MessageButtons::Ok, platform::MessageIcon::Information);
    }
    return !error;
}

// A failed save (already reported) keeps the window open, so the calling program never takes
// exit code 0 for an output that was not written.
void SessionWindow::OnOk() {
    if (Save()) accept();
}

// ---- Coordinates, the frame and painting -------------------------------------------------

QPoint SessionWindow::ViewOrigin() const { return m_originalView->pos() + QPoint(2, 2); }

core::Point SessionWindow::ToView(QPoint client) const {
    // With the view's drawing area starting at (12, 22), the window point (15, 30) becomes (3, 8).
    // Points left of or above it come out negative.
    const QPoint p = client - ViewOrigin();
    return {p.x(), p.y()};
}

QRect SessionWindow::CropFrameInWindow() const {
    const core::PixelRect& f = m_session.geometry.m_rcCropFrame;
    // The frame's right and bottom lie just outside it, while QRect's corner points are inside:
    // left 0 and right 100 become the columns 0 to 99, a width of 100.
    return QRect(QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)).translated(ViewOrigin());
}

void SessionWindow::InvalidateFrame(const core::PixelRect& frame) {
    const QRegion outline = FrameOutline(ToFrame(frame));
    // Only the outline is repainted, not the picture within. The shift by 2 goes from the drawing
    // area to the control's own coordinates, border included.
    if (!outline.isEmpty()) m_originalView->update(outline.translated(2, 2));
}

void SessionWindow::UpdateCursor(QPoint client) {
    const bool show = core::IsOverMovableFrame(m_session, ToView(client));
    // Mouse moves come in quick succession; the cursor is set only when it has to change.
    if (show == m_bMoveCursorShown) return;
    m_bMoveCursorShown = show;
    if (show)
        setCursor(m_moveCursor);
    else
        unsetCursor();
}

void SessionWindow::DrawOriginalView(QPainter& painter, const QRect& inner,
                                     const core::PixelBuffer& view, unsigned width,
                                     unsigned height) {
    if (m_bEraseOriginal) {
        painter.fillRect(inner, palette().color(QPalette::Button));
        // The erase is done once per request; later paints draw over what is there.
        m_bEraseOriginal = false;
    }
    // Three bytes a pixel: 100 by 50 needs 15000. A smaller buffer is not drawn, since drawing
    // would read past its end. The cast makes the product size_t, not unsigned.
    if (view && static_cast<size_t>(width) * height * 3 <= view.size)
        DrawRgb(painter, view.data(), width, height, inner.topLeft());
    // Drawn after the picture, which would otherwise cover the frame.
    if (m_session.HasSource())
        DrawInvertedFrame(
            painter,
            ToFrame(m_session.geometry.m_rcCropFrame).Translated(inner.left(), inner.top()));
}

// ---- Mouse: dragging the crop frame ------------------------------------------------------

void SessionWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        core::PressFrame(m_model, ToView(event->position().toPoint()));
    QDialog::mousePressEvent(event);
}

// While dragging only the frame's outline is repainted; the pipeline waits for the release.
void SessionWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Track([&] { return core::MoveFrame(m_model, ToView(p)); });
    UpdateCursor(p);
    QDialog::mouseMoveEvent(event);
}

void SessionWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Without a drag in progress a click ends here without the wait cursor and without an action.
    if (m_session.view.m_bDragging) Apply([this] { return core::ReleaseFrame(m_model); });
    UpdateCursor(event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

void SessionWindow::leaveEvent(QEvent* event) {
    // A point outside the view stands for "not over the frame", which brings the normal cursor
    // back.
    UpdateCursor(QPoint(-1, -1));
    QDialog::leaveEvent(event);
}

// ---- Drag and drop -----------------------------------------------------------------------

void SessionWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted in a hosted window too, so that the drop arrives and its refusal can be explained
    // there.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// A dropped file keeps the rotation.
void SessionWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    if (!m_session.mode.m_bStandalone) {
        Report(core::Error::DropRefused());
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Addresses that are not local files are left out. If none remain, OpenPaths gets an empty
        // list and does nothing.
        if (url.isLocalFile()) paths.push_back(url.toLocalFile());
    }
    OpenPaths(paths);
}

}  // namespace ui
