/*
 * Shows tips one at a time with a check box for showing them at startup. m_tips reads the tips and
 * holds the stored setting, while the dialog keeps copies of the current text and the flag.
 * UpdateData carries those copies to the controls or reads the check box back. Next Tip fetches
 * another text and refreshes the controls; Close stores the flag. The light bulb and the heading
 * are not widgets but are painted by the dialog itself.
 */
#include "trimora/tip_dlg.h"

#include "core/errors/error_report.h"
#include "window/light_bulb.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace trimora {
namespace {

using ui::ControlKind;

// The template gives this id to Close and the constructor looks the button up by it, so both must
// use the same value.
constexpr int kIdOk = 1;
constexpr const char* kCaption = "Tip of the Day";
constexpr const char* kDidYouKnow = "Did you know...";  // string 112
constexpr const char* kApplicationTitle = "Trimora";

// Template 109: 231 x 164 dialog units.
const ui::ControlTemplate kTipDlgControls[] = {
    {-1, ControlKind::BlackFrame, nullptr, 12, 11, 207, 123, 0},
    {IDC_TIP_TEXT, ControlKind::Text, "Some String", 28, 63, 177, 60, 0},
    {IDC_TIP_STARTUP, ControlKind::CheckBox, "&Show Tips on StartUp", 13, 146, 85, 10, 0},
    {IDC_TIP_NEXT, ControlKind::PushButton, "&Next Tip", 109, 143, 50, 14, 0},
    {kIdOk, ControlKind::DefaultPushButton, "&Close", 168, 143, 50, 14, 0},
    {IDC_TIP_PICTURE, ControlKind::Picture, nullptr, 20, 17, 190, 111, 0},
};

const ui::DialogTemplate kTipDlgTemplate{109, 231, 164, kTipDlgControls};

// A free function with a fixed title, so m_tips can receive it while the dialog is still being
// constructed.
void ReportTrouble(const core::Error& error) { core::ReportError(kApplicationTitle, error); }

}  // namespace

const ui::DialogTemplate& TipDlgTemplate() { return kTipDlgTemplate; }

CTipDlg::CTipDlg(platform::SettingsStore& store, const std::string& tipsPath, QWidget* parent)
    : QDialog(parent), m_tips(store, tipsPath, ReportTrouble) {
    // Both copies must be filled before UpdateData(false) below puts them into the controls.
    m_bShowAtStartup = m_tips.ShowAtStartup();
    m_strTipText = QString::fromStdString(m_tips.TipText());

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kCaption));
    m_controls = ui::BuildDialogControls(this, kTipDlgTemplate, ui::DialogUnits::ForScreen());

    // The tip stands on white (its template height makes it wrap from the top left).
    auto* text = m_controls.Get<QLabel>(IDC_TIP_TEXT);
    // A label does not fill its background by default, so without this the white palette colour
    // would not show.
    text->setAutoFillBackground(true);
    QPalette white = text->palette();
    white.setColor(QPalette::Window, Qt::white);
    text->setPalette(white);
    // The picture control only marks where the dialog paints.
    m_controls.Find(IDC_TIP_PICTURE)->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* next = m_controls.Get<QPushButton>(IDC_TIP_NEXT);
    connect(next, &QPushButton::clicked, this, [this] { OnNextTip(); });
    connect(m_controls.Get<QPushButton>(kIdOk), &QPushButton::clicked, this, &CTipDlg::accept);

    UpdateData(false);
    // Next Tip stays disabled when no further tip can be read.
    next->setEnabled(m_tips.CanReadNext());
}

// With true the check box goes into the member and the text is left alone; with false the members
// go into the controls.
void CTipDlg::UpdateData(bool save) {
    auto* box = m_controls.Get<QCheckBox>(IDC_TIP_STARTUP);
    if (save) {
        m_bShowAtStartup = box->isChecked();
        return;
    }
    box->setChecked(m_bShowAtStartup);
    // The line end belongs to the tip but shows nothing.
    QString shown = m_strTipText;
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    m_controls.Get<QLabel>(IDC_TIP_TEXT)->setText(shown);
}

void CTipDlg::OnNextTip() {
    m_tips.ReadNextTip();
    m_strTipText = QString::fromStdString(m_tips.TipText());
    m_controls.Get<QPushButton>(IDC_TIP_NEXT)->setEnabled(m_tips.CanReadNext());
    // Writes the check box back too: a box cleared since the dialog opened is ticked again.
    UpdateData(false);
}

// The check box has to be read before the flag is stored, or a change made by the user would be
// lost.
void CTipDlg::accept() {
    UpdateData(true);
    m_tips.StoreShowAtStartup(m_bShowAtStartup);
    QDialog::accept();
}

// Painted on the dialog, so child widgets such as the tip label appear on top of the white area.
void CTipDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const QRect area = m_controls.Find(IDC_TIP_PICTURE)->geometry();
    QPainter painter(this);
    painter.fillRect(area, Qt::white);
    const QPixmap bulb = LightBulbPicture();
    // Cuts the bulb at the right edge of the area if it is wider than that.
    const int width = std::min(area.width(), bulb.width());
    painter.drawPixmap(area.topLeft(), bulb, QRect(0, 0, width, bulb.height()));

    // "Did you know..." in the band of the picture's height, right of it, vertically centred.
    QFont heading = font();
    heading.setBold(true);
    // pixelSize() is -1 for a font set in points, and then 16 is used. Otherwise the heading is
    // half as large again: 12 becomes 18, and 13 becomes 19 by integer division.
    heading.setPixelSize(heading.pixelSize() > 0 ? heading.pixelSize() * 3 / 2 : 16);
    painter.setFont(heading);
    painter.setPen(Qt::black);
    // With an area 300 wide and a bulb 60 wide, the band starts 60 pixels in and is 240 wide.
    const QRect band(area.left() + bulb.width(), area.top(), area.width() - bulb.width(),
                     bulb.height());
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromUtf8(kDidYouKnow));
}

}  // namespace trimora
