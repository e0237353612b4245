// The window operations that the core's loading, rendering and saving call back. The main window
// implements them (control updates, redraws, dialogs, cursor); the unattended runs pass a
// WindowlessOperations, whose calls have nothing to show.
//
// The arithmetic behind ResetAfterLoad, ShowWholeImage, ResetForDefaultImage and
// ApplyOutputSizeRule is in geometry.h; a window implements each of these operations by calling
// the core function of the same name and then updating its controls from the session.
#pragma once

#include "core/image_session.h"

#include <optional>
#include <string>

namespace core {

// What the Save dialog is opened with (see SaveOutput).
struct SaveDialogRequest {
    std::string title;            // "File to save as"
    std::string filter;           // MFC-style filter "Name|pattern|...||"
    int selectedFilter = 1;       // 1-based filter index
    std::string initialFileName;  // "*.jpg", "*.png" or "*.bmp"
    std::string initialFolder;    // m_strOutputDir
};

// The user's choice in the Save dialog.
struct SaveDialogChoice {
    std::string path;
    int filterIndex = 1;          // 1-based, the output type to write
};

class WindowOperations {
public:
    virtual ~WindowOperations() = default;

    // Views and title.
    virtual void SizeOriginalView() {}
    virtual void InvalidateOriginalView() {}
    virtual void MarkOriginalViewForErasing() {}
    virtual void RenderOutputView() {}
    virtual void SizeOutputView() {}
    virtual void UpdateTitle() {}
    virtual void UpdateSizeTexts() {}
    // Progress of a long library operation, 0..100 (see progress.h).
    virtual void ShowProgress(int /*percent*/) {}

    // Zoom, crop and output size for a new source.
    virtual void ResetAfterLoad() {}
    virtual void ShowWholeImage() {}
    virtual void ResetForDefaultImage() {}
    virtual void ApplyOutputSizeRule() {}

    // Loading in a batch mode ends with the batch run (square flag) or the restore run (restore
    // flag) instead of the interactive resets. The defaults run Trimora's runs (unattended_runs.h)
    // and keep their outcome; Tessaly overrides them.
    virtual void BatchRun();
    virtual void RestoreRun();

    // Before the state line is written: copy the smooth/sharpen and zoom slider positions into
    // m_nBlurPos and m_nZoom.
    virtual void SyncSliderPositions() {}

    // The Save dialog; nullopt when cancelled or when there is no window.
    virtual std::optional<SaveDialogChoice> AskSaveFile(const SaveDialogRequest& /*request*/) {
        return std::nullopt;
    }

    // The wait cursor; calls nest.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // The session this window shows; the default BatchRun and RestoreRun work on it.
    virtual ImageSession& Session() = 0;

    // Outcome of the last BatchRun or RestoreRun's save (true when the output was written).
    bool LastRunSaved() const { return m_lastRunSaved; }

protected:
    bool m_lastRunSaved = false;
};

// Holds the wait cursor for its lifetime.
class WaitCursor {
public:
    explicit WaitCursor(WindowOperations& window) : m_window(window) { m_window.BeginWaitCursor(); }
    ~WaitCursor() { m_window.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    WindowOperations& m_window;
};

// The operations of a session that has no window: nothing is shown, dialogs are cancelled.
class WindowlessOperations final : public WindowOperations {
public:
    explicit WindowlessOperations(ImageSession& session) : m_session(session) {}
    ImageSession& Session() override { return m_session; }

private:
    ImageSession& m_session;
};

}  // namespace core
