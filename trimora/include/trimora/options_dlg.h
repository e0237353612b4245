// COptionsDlg: the Options dialog (template 149). It edits the JPEG settings, the image settings
// of save and preview and the resize settings, starting from the session's values, and writes
// them back into the session on OK. The rules it follows (reading the numeric edits, coupling
// width and height in Scale mode, what OK accepts) are the core's (core/options_rules.h).
#pragma once

#include "core/dialogs/options_rules.h"
#include "core/session/image_session.h"
#include "ui/dialog_template.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ui {
class Trackbar;
}

namespace trimora {

class CMainDlg;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    // Reads `session`; OK hands the accepted values to `write` (the caller's core action).
    using WriteValues = std::function<void(const core::OptionsValues&)>;
    COptionsDlg(const core::ImageSession& session, WriteValues write, QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // The crop size the labels show; set by the main window before the dialog runs.
    void SetCropSize(core::Size crop) { m_cropSize = crop; }
    // Controls, values and tooltips; exec() runs it when it has not run yet.
    void OnInitDialog();
    int exec() override;

    const ui::DialogControls& Controls() const { return m_controls; }
    // True once the output size, Scale or Crop or pixel averaging was touched.
    bool Changed() const { return m_edits != nullptr && m_edits->ResizeSettingsChanged(); }

    // OK: checks the output size, writes the values into the session and closes; a refused
    // value is reported and its edit gets the focus with its text selected.
    void OnOK();

private:
    void ConnectControls();
    void OnQualityScrolled();
    void OnSizeEdited(core::SizeEdit edit);
    QLineEdit* SizeEdit(core::SizeEdit edit) const;

    const core::ImageSession& m_session;
    WriteValues m_write;
    core::OptionsValues m_values;
    core::Size m_cropSize;
    ui::DialogControls m_controls;
    std::unique_ptr<core::OutputSizeEdits> m_edits;
    bool m_bInitialized = false;

    ui::Trackbar* m_qualitySlider = nullptr;
    QLineEdit* m_qualityEdit = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QCheckBox* m_decimate = nullptr;
    QComboBox* m_typeList = nullptr;
    QCheckBox* m_limitFileSize = nullptr;
    QLineEdit* m_maxFileKBEdit = nullptr;
};

// The main window's "Options..." command: runs the dialog on the window's session and, when it
// ended with OK after the resize settings were touched, refits the window's geometry.
void RunOptionsCommand(CMainDlg& window);

}  // namespace trimora
