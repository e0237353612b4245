/*
 * Edits a copy of the session's options in a dialog and passes it to the write callback only when
 * OK accepts it; Cancel drops it. The constructor takes the copy and builds the controls, and the
 * first exec fills and connects them. From then on the type list and the quality slider update the
 * copy at once, width and height go through OutputSizeEdits, and OnOK collects the rest from the
 * controls.
 */
#include "trimora/options_dlg.h"

#include "core/errors/error_report.h"
#include "core/files/file_types.h"
#include "trimora/options_dlg_template.h"
#include "ui/trackbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <variant>

namespace trimora {
namespace {

std::string TextOf(const QLineEdit* edit) { return edit->text().toStdString(); }

void SetNumber(QLineEdit* edit, unsigned value) { edit->setText(QString::number(value)); }

}  // namespace

COptionsDlg::COptionsDlg(const core::ImageSession& session, WriteValues write, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_write(std::move(write)),
      m_values(core::OptionsFromSession(session)),
      m_cropSize(core::CropSize(session)) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_controls = ui::BuildDialogControls(this, OptionsDlgTemplate(), ui::DialogUnits::ForScreen());
    m_qualitySlider = m_controls.Get<ui::Trackbar>(IDC_QUALITY_SLIDER);
    m_qualityEdit = m_controls.Get<QLineEdit>(IDC_QUALITY_EDIT);
    m_widthEdit = m_controls.Get<QLineEdit>(IDC_OUTPUT_WIDTH);
    m_heightEdit = m_controls.Get<QLineEdit>(IDC_OUTPUT_HEIGHT);
    m_decimate = m_controls.Get<QCheckBox>(IDC_DECIMATE);
    m_typeList = m_controls.Get<QComboBox>(IDC_OUTPUT_TYPE);
    m_limitFileSize = m_controls.Get<QCheckBox>(IDC_LIMIT_FILE_SIZE);
    m_maxFileKBEdit = m_controls.Get<QLineEdit>(IDC_MAX_FILE_KB);

    // The list's template height is that of the dropped list; closed, it is one line high.
    m_typeList->resize(m_typeList->width(), m_typeList->sizeHint().height());
}

COptionsDlg::~COptionsDlg() = default;

// Filling waits for the first exec, so a crop size set after construction still reaches the
// labels. A second exec must not fill again: it would discard what the controls hold and connect
// each signal twice.
int COptionsDlg::exec() {
    if (!m_bInitialized) OnInitDialog();
    return QDialog::exec();
}

void COptionsDlg::OnInitDialog() {
    m_bInitialized = true;
    const core::OptionsValues& v = m_values;
    m_controls.Get<QCheckBox>(IDC_PROGRESSIVE)->setChecked(v.progressive);
    m_decimate->setChecked(v.decimate);
    m_controls.Get<QCheckBox>(IDC_PREVIEW_SAVE)->setChecked(v.previewSave);
    SetNumber(m_qualityEdit, v.quality);
    SetNumber(m_widthEdit, v.outputWidth);
    SetNumber(m_heightEdit, v.outputHeight);
    // A limit of 0 means none: the box is clear and the edit disabled and not filled. A limit of
    // 500 ticks the box and shows 500.
    m_limitFileSize->setChecked(v.maxFileKB != 0);
    m_maxFileKBEdit->setEnabled(v.maxFileKB != 0);
    if (v.maxFileKB != 0) SetNumber(m_maxFileKBEdit, v.maxFileKB);

    // A stored quality outside the range puts the slider at its nearest end; the edit keeps it.
    m_qualitySlider->SetRange(core::kQualityMinimum, core::kQualityMaximum);
    m_qualitySlider->SetPageSize(core::kQualityPage);
    m_qualitySlider->SetPosition(m_session.options.m_nQuality);

    const auto setLabel = [this](int id, unsigned value) {
        m_controls.Get<QLabel>(id)->setText(QString::number(static_cast<int>(value)));
    };
    setLabel(IDC_SOURCE_WIDTH, m_session.source.m_nSrcWidth);
    setLabel(IDC_SOURCE_HEIGHT, m_session.source.m_nSrcHeight);
    setLabel(IDC_CROP_WIDTH, m_cropSize.width);
    setLabel(IDC_CROP_HEIGHT, m_cropSize.height);

    m_controls.Get<QRadioButton>(v.scaleMode ? IDC_SCALE : IDC_CROP)->setChecked(true);
    // A stored type without an item (7, or a number out of range) shows no selection.
    m_typeList->setCurrentIndex(core::ListPositionOfOutputType(v.typeIndex + 1));
    // Decimation is offered only in scale mode; the two radio button handlers keep the same rule.
    m_decimate->setEnabled(v.scaleMode);

    for (const ToolTipBinding& tool : OptionsDlgToolTips()) {
        if (QWidget* control = m_controls.Find(tool.controlId))
            control->setToolTip(ui::LoadStringResource(OptionsDlgStrings(), tool.stringId));
    }

    // Must exist before ConnectControls, since the size, mode and decimation handlers use it
    // unchecked. Its callback is how it writes a computed width or height into the matching edit.
    m_edits = std::make_unique<core::OutputSizeEdits>(
        core::Size{m_session.source.m_nSrcWidth, m_session.source.m_nSrcHeight}, v.scaleMode,
        [this](core::SizeEdit edit, unsigned value) { SetNumber(SizeEdit(edit), value); });
    // Connected once the controls hold their starting values, so that filling them in is no
    // change of the settings.
    ConnectControls();
}

void COptionsDlg::ConnectControls() {
    connect(m_qualitySlider, &ui::Trackbar::Scrolled, this, [this] { OnQualityScrolled(); });
    // This signal also comes when code alters the text, so a number that OutputSizeEdits writes
    // through its callback leads back into OnSizeEdited while the first call is still running.
    connect(m_widthEdit, &QLineEdit::textChanged, this,
            [this] { OnSizeEdited(core::SizeEdit::Width); });
    connect(m_heightEdit, &QLineEdit::textChanged, this,
            [this] { OnSizeEdited(core::SizeEdit::Height); });
    // The clicked signal does not come from setChecked, so only a click counts as choosing a mode.
    connect(m_controls.Get<QRadioButton>(IDC_SCALE), &QRadioButton::clicked, this, [this] {
        m_decimate->setEnabled(true);
        m_edits->ChooseScale(TextOf(m_widthEdit), TextOf(m_heightEdit));
    });
    connect(m_controls.Get<QRadioButton>(IDC_CROP), &QRadioButton::clicked, this, [this] {
        m_decimate->setEnabled(false);
        m_edits->ChooseCrop();
    });
    connect(m_decimate, &QCheckBox::clicked, this, [this] { m_edits->MarkChanged(); });
    // Unlike clicked, toggled follows every change of the box, so the edit's enabled state cannot
    // drift from it.
    connect(m_limitFileSize, &QCheckBox::toggled, this, [this](bool limited) {
        m_maxFileKBEdit->setEnabled(limited);
        if (limited) m_maxFileKBEdit->setFocus(Qt::OtherFocusReason);
    });
    connect(m_typeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Types count from 1 and typeIndex from 0, so type 3 is kept as 2. A position without a
        // type gives 0 and leaves the earlier choice in place.
        if (const int type = core::OutputTypeAtListPosition(index); type != 0)
            m_values.typeIndex = type - 1;
    });
    connect(m_controls.Get<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_controls.Get<QPushButton>(IDCANCEL), &QPushButton::clicked, this,
            [this] { reject(); });
}

// Writes both the copy and the edit: OnOK reads the edit first and falls back on the copy.
void COptionsDlg::OnQualityScrolled() {
    m_values.quality = static_cast<unsigned>(m_qualitySlider->Position());
    SetNumber(m_qualityEdit, m_values.quality);
}

void COptionsDlg::OnSizeEdited(core::SizeEdit edit) {
    m_edits->Changed(edit, TextOf(m_widthEdit), TextOf(m_heightEdit));
}

QLineEdit* COptionsDlg::SizeEdit(core::SizeEdit edit) const {
    return edit == core::SizeEdit::Width ? m_widthEdit : m_heightEdit;
}

// Both checks come before anything is written, so a refusal leaves the stored options as they were
// and the dialog open, with the edit at fault focused and its text selected.
void COptionsDlg::OnOK() {
    const core::OutputSizeCheck check =
        core::CheckOutputSize(TextOf(m_widthEdit), TextOf(m_heightEdit),
                              {m_session.source.m_nSrcWidth, m_session.source.m_nSrcHeight});
    if (const auto* refusal = std::get_if<core::OptionsRefusal>(&check)) {
        core::ReportError(m_session.Title(), refusal->error);
        QLineEdit* edit = SizeEdit(refusal->edit);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();  // the caret goes to the end of the selection, scrolled into view
        return;
    }
    const std::variant<unsigned, core::Error> limit =
        core::CheckFileSizeLimit(m_limitFileSize->isChecked(), TextOf(m_maxFileKBEdit));
    if (const auto* error = std::get_if<core::Error>(&limit)) {
        core::ReportError(m_session.Title(), *error);
        m_maxFileKBEdit->setFocus(Qt::OtherFocusReason);
        m_maxFileKBEdit->selectAll();
        return;
    }
    const auto& size = std::get<core::AcceptedSize>(check);
    // Starts from the copy because the output type is kept current there by the list's handler;
    // the fields set below come from the controls and the checks.
    core::OptionsValues values = m_values;
    values.progressive = m_controls.Get<QCheckBox>(IDC_PROGRESSIVE)->isChecked();
    // Read from the edit and not the slider, so a stored quality outside the slider's range
    // survives an OK that did not touch it.
    values.quality = core::ParseEditNumber(TextOf(m_qualityEdit)).value_or(m_values.quality);
    values.outputWidth = size.width;
    values.outputHeight = size.height;
    values.decimate = m_decimate->isChecked();
    values.previewSave = m_controls.Get<QCheckBox>(IDC_PREVIEW_SAVE)->isChecked();
    values.scaleMode = m_edits->ScaleMode();
    values.maxFileKB = std::get<unsigned>(limit);
    // Written before accept, so whoever sees exec return Accepted finds the new values already
    // passed on.
    m_write(values);
    accept();
}

}  // namespace trimora
