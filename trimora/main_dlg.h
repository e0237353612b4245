// CMainDlg: Trimora's main window, a modal dialog built from template 102. It shows the image
// session in two views (the original with its crop frame, and the reduced output), turns the
// controls' events into the core's operations, and implements the window operations the core
// calls back while it loads, renders and saves.
#pragma once

#include "core/geometry.h"
#include "core/image_session.h"
#include "core/window_operations.h"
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
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace trimora {

class CMainDlg : public QDialog, public core::WindowOperations {
    Q_OBJECT
public:
    // `pictures` is the bitmap module that holds the built-in picture.
    CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The start-up: controls, progress callback, mode and first image, tooltips and, in
    // standalone mode, the first full update. Runs once, before the dialog is shown.
    bool OnInitDialog();

    // The dialog's controls by template id.
    const ui::DialogControls& Controls() const { return m_controls; }
    // How often the output view was re-rendered; tests use it to check when the pipeline runs.
    int OutputRenderCount() const { return m_nRenderCount; }
    bool IsDraggingFrame() const { return m_bDragging; }

    // Handlers of the commands that other dialogs implement; set by whoever provides them.
    std::function<void(CMainDlg&)> onAbout, onTips, onOptions, onPreview, onStartupTip;
    // The file choosers; the Qt file dialogs when empty. Tests replace them.
    std::function<QString()> chooseOpenFile;
    std::function<std::optional<core::SaveDialogChoice>(const core::SaveDialogRequest&)> chooseSaveFile;

    // The shared trackbar handler; `id` 0 stands for a message without a sending control.
    void OnHScroll(int id, ui::ScrollCode code);

    // ---- Window operations called by the core.
    core::ImageSession& Session() override { return m_session; }
    void SizeOriginalView() override;
    void InvalidateOriginalView() override;
    void MarkOriginalViewForErasing() override { m_bEraseOriginal = true; }
    void RenderOutputView() override;
    void SizeOutputView() override;
    void UpdateTitle() override;
    void UpdateSizeTexts() override;
    void ShowProgress(int percent) override;
    void ResetAfterLoad() override;
    void ShowWholeImage() override;
    void ResetForDefaultImage() override;
    void ApplyOutputSizeRule() override;
    void SyncSliderPositions() override;
    std::optional<core::SaveDialogChoice> AskSaveFile(const core::SaveDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The full update after a change of output size, rotation or options.
    void ApplyOutputSize();
    // After the Options dialog: zoom back to the whole picture (Scale mode), and the size
    // slider's range for an output size chosen there.
    void ResetZoom();
    void FitSizeSliderRange();
    // Loads a file as an interactive load (Open, drag and drop).
    bool LoadInteractive(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void InitControls();
    void CreateToolTips();
    void ConnectControls();

    // Commands.
    void OnOpen();
    void OnSave();
    void OnOk();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomButton(int zoom);
    void OnRotate(bool right);
    void OnAutoUpdate();

    void SyncZoomMarks();
    void ShowOutputSize();
    void ShowOutputSize(unsigned maximum);
    void ShowAdjustmentPercents();
    void SetSizeEdit(unsigned size);

    // The original view's inner rectangle in client coordinates (right and bottom exclusive).
    core::Rect OriginalInner() const;
    // Repaints the pixels of the crop frame's outline: the frame in Windows drew itself by
    // inverting; here the view repaints its image there and inverts the current frame.
    void InvalidateCropFrame();
    bool CropCoversWholeSource() const;
    bool OverMovableFrame(QPoint client) const;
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
    bool m_bEraseOriginal = false;
    bool m_bDragging = false;
    bool m_bMoveCursorShown = false;
    int m_nRenderCount = 0;
    int m_nWaitCursorDepth = 0;
};

}  // namespace trimora
