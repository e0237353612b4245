/*
 * Builds an about dialog from an AboutBox, which supplies the template, the caption, the texts by
 * control id, the pictures and two link targets. The constructor creates the controls first,
 * because OnInitDialog looks them up by id to attach the links and fill in texts and pictures. Ids
 * without a control are passed over.
 */
#include "ui/about_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui {
namespace {

constexpr int kIdOk = 1;

// Puts into every Picture control of `dialog` the icon its resource id names, at the icon's
// own size (32 x 32), as a static icon shows it.
void LoadTemplatePictures(QWidget* dialog, std::span<const PictureResource> pictures) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // A label without the property gives an empty string, which toInt rejects, so ordinary
        // texts and links are left alone.
        bool isNumber = false;
        const int id = label->property(kPictureResourceProperty).toString().toInt(&isNumber);
        if (!isNumber) continue;
        const QIcon icon = LoadIconResource(pictures, id);
        if (!icon.isNull()) label->setPixmap(icon.pixmap(QSize(32, 32)));
    }
}

// Edits take the text as it is, while a label also gets a smaller font when the text does not fit.
// A null `control` fails every cast and is ignored, which covers texts whose id the template
// lacks.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        SetFittedText(label, text);
    }
}

}  // namespace

CAboutDlg::CAboutDlg(const AboutBox& box, QWidget* parent, const LinkServices& services)
    : QDialog(parent), m_linkHome(this), m_linkLibrary(this) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(box.caption);
    if (box.dialogTemplate != nullptr)
        m_controls = BuildDialogControls(this, *box.dialogTemplate, DialogUnits::ForScreen());
    if (auto* ok = m_controls.Get<QPushButton>(kIdOk))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    OnInitDialog(box, services);
}

void CAboutDlg::OnInitDialog(const AboutBox& box, const LinkServices& services) {
    const QCursor linkCursor = LoadCursorResource(box.pictures, IDC_LINK_CURSOR);
    const std::pair<CStaticLink*, const QString*> links[] = {{&m_linkHome, &box.homeTarget},
                                                             {&m_linkLibrary, &box.libraryTarget}};
    const int ids[] = {IDC_LINK_HOME, IDC_LINK_LIBRARY};
    for (int i = 0; i < 2; ++i) {
        auto* control = m_controls.Get<QLabel>(ids[i]);
        CStaticLink& link = *links[i].first;
        link.SetServices(services);
        link.SetTarget(*links[i].second);
        // SubclassControl refuses a null control, so this check also guards the setCursor call
        // below.
        if (!link.SubclassControl(control)) continue;
        // Only the links' own rectangles show the pointing hand.
        control->setCursor(linkCursor);
    }
    for (const auto& [id, text] : box.texts) SetControlText(m_controls.Find(id), text);
    LoadTemplatePictures(this, box.pictures);
}

}  // namespace ui
