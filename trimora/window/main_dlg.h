// CMainDlg: Trimora's main window, a modal dialog built from template 102. It shows the image
// session in two views (the original with its crop frame, and the reduced output), turns the
// controls' events into the core's session actions, reflects the session in its controls after
// each, and reports the actions' errors.
#pragma once

#include "core/error.h"
#include "core/image_session.h"
#include "core/progress.h"
#include "core/saving.h"
#include "core/session_actions.h"
#include "ui/dialog_template.h"
#include "ui/image_view.h"
#include "ui/progress_display.h"
#include "ui/trackbar.h"

#include <QCursor>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace trimora {

class CMainDlg : public QDialog, private core::ProgressSink {
    Q_OBJECT
public:
    // `pictures` is the bitmap module that holds the built-in picture.
    CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The start-up: controls, progress callback, mode and first image, tooltips and, in
    // standalone mode, the first full update. Runs once, before the dialog is shown.
    bool OnInitDialog();

    core::ImageSession& Session() { return m_session; }
    // The dialog's controls by template id.
    const ui::DialogControls& Controls() const { return m_controls; }
    // How often the output view was re-rendered; tests use it to check when the pipeline runs.
    int OutputRenderCount() const { return m_nRenderCount; }
    bool IsDraggingFrame() const { return m_session.m_bDragging; }
    // The crop frame in the window's coordinates (right and bottom outside it).
    QRect CropFrameInWindow() const;

    // Handlers of the commands that other dialogs implement; set by whoever provides them.
    std::function<void(CMainDlg&)> onAbout, onTips, onOptions, onPreview, onStartupTip;
    // The file chooser of Open; the Qt file dialog when empty.
    std::function<QString()> chooseOpenFile;

    // The shared trackbar handler; `id` 0 stands for a message without a sending control.
    void OnHScroll(int id, ui::ScrollCode code);

    // Runs a session action under the wait cursor, then reflects the session in the controls,
    // repaints what the action changed and, with the cursor restored, reports its errors.
    void Apply(const std::function<core::ViewUpdate()>& action);
    // Loads a file as an interactive load (Open, drag and drop); true when it was loaded.
    bool LoadInteractive(const QString& path);
    // The Save dialog; nullopt when cancelled.
    std::optional<core::SaveDialogChoice> AskSaveFile(const core::SaveDialogRequest& request);
    // Shows each text of `error` in a message box captioned with the program's title.
    void Report(const core::Error& error);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowProgress(int percent) override;

    void InitControls();
    void CreateToolTips();
    void ConnectControls();

    // The controls' values from the session: sliders, marks, size edit, percents, size labels.
    void ReflectSession();
    // What an action changed, from the frame it started with: control sizes, repaints, title.
    void ShowUpdate(const core::ViewUpdate& update, const core::PixelRect& frameBefore);
    // An action that only moves the frame (thumb tracking, dragging): no wait cursor.
    void Track(const std::function<core::ViewUpdate()>& action);
    void Run(const std::function<core::ViewUpdate()>& action, bool busy);
    void SizeOutputView();
    void UpdateTitle();

    // Commands.
    void OnOpen();
    void OnSave();
    void OnOk();
    // Saves as the Save button does; true when the file was written.
    bool Save();

    // Window points to original-view pixels and back: the one translation between the two.
    QPoint ViewOrigin() const;
    core::Point ToView(QPoint client) const;
    // Repaints the pixels of a frame's outline: the view repaints its image there and the paint
    // inverts the current frame.
    void InvalidateFrame(const core::PixelRect& frame);
    void UpdateCursor(QPoint client);

    void PaintOriginalView(QPainter& painter, const QRect& inner);
    void PaintOutputView(QPainter& painter, const QRect& inner);

    core::ImageSession& m_session;
    const ImgModule& m_pictures;
    ui::DialogControls m_controls;
    std::unique_ptr<ui::ProgressDisplay> m_progress;

    // Controls used often.
    ui::ImageView* m_originalView = nullptr;
    ui::ImageView* m_outputView = nullptr;
    ui::Trackbar* m_zoomSlider = nullptr;
    ui::Trackbar* m_sizeSlider = nullptr;
    ui::Trackbar* m_blurSlider = nullptr;
    ui::Trackbar* m_lightSlider = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QCheckBox* m_autoUpdate = nullptr;

    QCursor m_moveCursor;
    bool m_bInitialized = false;
    bool m_bEraseOriginal = false;
    bool m_bMoveCursorShown = false;
    int m_nRenderCount = 0;
};

}  // namespace trimora
