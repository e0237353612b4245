// SessionWindow: what both programs' main windows share. A modal dialog built from the program's
// template that shows the image session in two views (the original with its crop frame, and the
// output), runs the core's session actions under the wait cursor, reflects the session in its
// controls after each, repaints what the action changed and reports its errors. It drags the
// crop frame, takes dropped files, asks for the file to open and to save, and draws the original
// view. Each program's CMainDlg adds its own controls and says how its views are painted.
#pragma once

#include "core/errors/error.h"
#include "core/files/saving.h"
#include "core/session/image_session.h"
#include "core/session/progress.h"
#include "core/session/session_actions.h"
#include "core/session/worker_copy.h"
#include "ui/dialog_template.h"
#include "ui/image_view.h"
#include "ui/progress_display.h"
#include "ui/resources.h"
#include "ui/session_controls.h"
#include "ui/trackbar.h"
#include "ui/worker_threads.h"

#include <QCursor>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class SessionWindow : public QDialog, private core::ProgressSink {
    Q_OBJECT
public:
    // `pictures` is the bitmap module that holds the built-in picture; `moveCursor` is shown
    // over a frame that can be dragged.
    SessionWindow(core::ImageSession& session, const ImgModule& pictures,
                  const DialogTemplate& dialogTemplate, const QCursor& moveCursor,
                  QWidget* parent = nullptr);
    ~SessionWindow() override;

    // The start-up: controls, progress callback, mode and first image, tooltips and, in
    // standalone mode, the first full update. Runs once, before the dialog is shown.
    virtual bool OnInitDialog() = 0;

    // The session as the window shows it. Only core actions change it, run through Act.
    const core::ImageSession& Session() const { return m_session; }
    // Runs core action `action` on the session: action(session, args...).
    template <typename Action, typename... Args>
    decltype(auto) Act(Action&& action, Args&&... args) {
        return std::forward<Action>(action)(m_model, std::forward<Args>(args)...);
    }
    // Runs core action `action` as Act does, but on a copy of the session on a worker thread, and
    // then brings back what it changed (core::TakeBackWork). Meanwhile the window paints, shows
    // the work's progress with a Cancel (CancelWork), and takes no other input.
    template <typename Action, typename... Args>
    auto RunLong(Action action, Args... args) {
        using Result = std::invoke_result_t<Action&, core::ImageSession&, Args&...>;
        Result result{};
        RunOnWorker([&](core::ImageSession& copy) { result = action(copy, args...); });
        return result;
    }
    // Asks the long work under way to stop, as the progress display's Cancel does.
    void CancelWork();
    bool IsWorking() const { return m_bWorking; }
    // The size of the file a save writes now, as shown ("≈ 84 KB") and in bytes; empty and none
    // while it is worked out.
    QString LiveFileSizeText() const;
    std::optional<uint64_t> LiveFileSizeBytes() const { return m_liveFileSizeBytes; }
    // Core action `action` bound to the session itself, for an owner that runs it when the
    // window may already be gone (a child object's destructor); the session outlives the window.
    template <typename Action>
    std::function<void()> BindAction(Action action) {
        return [&session = m_model, action] { action(session); };
    }
    // The dialog's controls by template id.
    const DialogControls& Controls() const { return m_controls; }
    // How often the output view was rendered; tests use it to check when the pipeline runs.
    int OutputRenderCount() const { return m_nRenderCount; }
    bool IsDraggingFrame() const { return m_session.view.m_bDragging; }
    // The crop frame in the window's coordinates (right and bottom outside it).
    QRect CropFrameInWindow() const;

    // The file chooser of Open; the Qt file dialog when empty.
    std::function<QStringList()> chooseOpenFiles;

    // The shared trackbar handler; `id` 0 stands for a message without a sending control.
    void OnHScroll(int id, ScrollCode code);

    // Runs a session action under the wait cursor, then reflects the session in the controls,
    // repaints what the action changed and, with the cursor restored, reports its errors.
    void Apply(const std::function<core::ViewUpdate()>& action);
    // Loads a file as an interactive load (Open, drag and drop); true when it was loaded.
    bool LoadInteractive(const QString& path);
    // Opens what was dropped or chosen together: loads the first picture (the first file, or
    // the first picture of a folder) and, for several files or a folder, offers to write them
    // all (OfferManyPictures).
    void OpenPaths(const QStringList& paths);
    // The Save dialog; nullopt when cancelled.
    std::optional<core::SaveDialogChoice> AskSaveFile(const core::SaveDialogRequest& request);
    // Shows each text of `error` in a message box captioned with the program's title.
    void Report(const core::Error& error);

protected:
    using SliderAction = core::ViewUpdate (*)(core::ImageSession&, int, core::ScrollPhase);

    // The controls' values from the session, after every action.
    virtual void ReflectSession() = 0;
    // The output view's control follows the session's output.
    virtual void SizeOutputView() = 0;
    // The caption follows the session's file; programs with a fixed caption leave it.
    virtual void UpdateTitle() {}
    virtual void PaintOriginalView(QPainter& painter, const QRect& inner) = 0;
    virtual void PaintOutputView(QPainter& painter, const QRect& inner) = 0;
    // Open: the program asks for a file (ChooseOpenFiles) and loads it.
    virtual void OnOpen() = 0;
    // Several files or a folder were dropped or opened: a program that writes many pictures at
    // once offers it here, with the settings as they were before the first picture was loaded
    // (a load may reset them); the others take only the first picture.
    virtual void OfferManyPictures(const QStringList& /*paths*/,
                                   const core::PictureSettings& /*settings*/) {}
    // What the Save dialog opens with.
    virtual core::SaveDialogRequest MakeSaveRequest() const {
        return core::MakeSaveDialogRequest(m_session);
    }
    // Writes the output after the Save dialog chose `choice`.
    virtual core::Error SaveChosenFile(const core::SaveDialogChoice& choice) = 0;

    // Buttons and sliders every main window has: Open, Save, OK, Cancel, zoom, rotation, and the
    // zoom, size and smooth/sharpen sliders. A program adds its own sliders with AddSlider.
    void ConnectSharedControls();
    void AddSlider(int id, SliderAction action);

    // The program's own controls at start-up and after the first image (InitSharedControls
    // and the program's additions).
    virtual void InitControls() = 0;

    // The start-up both programs share: the program icon (`icons`), the controls, the progress
    // callback, standalone or hosted mode (hosted: OK in place of Save, Open hidden), the first
    // image and the output-size rule, the tooltips (`toolTips` with texts from `strings`) and,
    // in standalone mode, the first full update with Cancel labelled "Exit".
    void StartWindow(std::span<const PictureResource> icons,
                     std::span<const session_ids::ToolTipBinding> toolTips,
                     std::span<const StringResource> strings);
    // Gives the button `buttonId` the icon `iconId` of `pictures`.
    void SetButtonIcon(int buttonId, std::span<const PictureResource> pictures, int iconId);
    // The shared controls' set-up: the zoom and rotation buttons' icons from `pictures`, the
    // zoom (0 to 100, page 10) and smooth/sharpen (0 to 20, page 2) sliders, the progress range.
    void InitSharedControls(std::span<const PictureResource> pictures);
    // The shared controls' values from the session: zoom slider and its marks, size slider and
    // edit, smooth/sharpen slider and percents, and the two size labels (`outputInfo` is the
    // program's output label text).
    void ReflectSharedControls(const std::string& outputInfo);

    // The Open dialog ("File to load", the image types), starting in `initialFolder` (none when
    // empty), taking one file or `several`; an empty list when cancelled.
    QStringList ChooseOpenFiles(const std::string& initialFolder, bool several);
    // Saves as the Save button does; true when the file was written.
    bool Save();
    // OK: saves, then ends the dialog.
    void OnOk();

    // Draws the original view: the picture area erased when a load asked for it, the `width` x
    // `height` view picture `view` (when it holds that many pixels), then the crop frame.
    void DrawOriginalView(QPainter& painter, const QRect& inner, const core::PixelBuffer& view,
                          unsigned width, unsigned height);
    // A percent box's text ("0%").
    void SetPercent(int id, int percent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    const core::ImageSession& m_session;
    const ImgModule& m_pictures;
    DialogControls m_controls;
    std::unique_ptr<ProgressDisplay> m_progress;

    // Controls used often.
    ImageView* m_originalView = nullptr;
    ImageView* m_outputView = nullptr;
    Trackbar* m_zoomSlider = nullptr;
    Trackbar* m_sizeSlider = nullptr;
    Trackbar* m_blurSlider = nullptr;
    QLineEdit* m_sizeEdit = nullptr;

private:
    void ShowProgress(int percent) override;
    void ShowProgress(int percent, const QString& status);

    void RunOnWorker(const std::function<void(core::ImageSession&)>& work);
    // Stops what works on the session's source, before a load replaces it.
    void StopWorkOnSource();
    // After any change: the figure shown stays when the next save is unchanged; else it goes and
    // a new one is worked out once the session has settled (no frame dragged).
    void RefreshLiveFileSize();
    void StopLiveFileSizeInProgress();
    void StartLiveFileSize();
    void ShowLiveFileSize(const core::NextSaveSize& size);

    // What an action changed, from the frame it started with: control sizes, repaints, title.
    void ShowUpdate(const core::ViewUpdate& update, const core::PixelRect& frameBefore);
    // An action that only moves the frame (thumb tracking, dragging): no wait cursor.
    void Track(const std::function<core::ViewUpdate()>& action);
    void Run(const std::function<core::ViewUpdate()>& action, bool busy);

    // Window points to original-view pixels and back: the one translation between the two.
    QPoint ViewOrigin() const;
    core::Point ToView(QPoint client) const;
    // Repaints the pixels of a frame's outline: the view repaints its image there and the paint
    // inverts the current frame.
    void InvalidateFrame(const core::PixelRect& frame);
    void UpdateCursor(QPoint client);

    std::map<int, std::pair<Trackbar*, SliderAction>> m_sliders;
    QCursor m_moveCursor;
    bool m_bStarted = false;
    bool m_bPainting = false;
    bool m_bEraseOriginal = false;
    bool m_bMoveCursorShown = false;
    int m_nRenderCount = 0;
    // The same session as m_session, for the actions alone.
    core::ImageSession& m_model;

    // Long work and the live file size, each on threads of its own.
    QLabel* m_liveFileSize = nullptr;
    QPushButton* m_stopWork = nullptr;
    bool m_bWorking = false;
    // The session the live figure (shown or being worked out) belongs to; none when it is gone.
    std::optional<core::ImageSession> m_liveFileSizeOf;
    std::optional<uint64_t> m_liveFileSizeBytes;
    unsigned m_liveFileSizeGeneration = 0;
    QTimer m_liveFileSizeDelay;
    // Last members: their destructors wait for the threads, which use the members above.
    WorkerThreads m_longWork{this};
    WorkerThreads m_liveFileSizeWork{this};
};

}  // namespace ui
