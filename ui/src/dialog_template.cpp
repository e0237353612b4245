/*
 * Turns a dialog template, measured in dialog units, into Qt widgets. BuildDialogControls creates
 * each control as a direct child of the dialog, converts its rectangle to pixels through
 * DialogUnits and records it by id. Only then does it choose one font for the whole dialog, by
 * trying ever smaller faces until the texts of the controls fit. Texts set later go through
 * SetFittedText, which repeats that search for a single label, starting from its parent's font.
 */
#include "ui/dialog_template.h"

#include "src/text_room.h"
#include "ui/image_view.h"
#include "ui/trackbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui {
namespace {

// The height of one line of the dialog font, in dialog units.
constexpr int kLineHeight = 8;
// The smallest pixel size a text is given to fit.
constexpr int kSmallestPixelSize = 8;

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits so that it cannot overflow before the division. With c = 4,
    // 7 * 6 = 42 gives (42 + 2) / 4 = 11 and -42 gives -11, since integer division truncates
    // towards zero. `c` must be positive.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

Qt::Alignment TextAlignment(uint32_t styles) {
    // Right alignment wins when both style bits are set.
    if (styles & style::kAlignRight) return Qt::AlignRight | Qt::AlignVCenter;
    if (styles & style::kAlignCenter) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QWidget* CreateControl(QWidget* parent, const ControlTemplate& t) {
    const QString text = t.text != nullptr ? QString::fromUtf8(t.text) : QString();
    switch (t.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(parent);
            if (t.styles & style::kIcon) {
                // The picture replaces the text; the text stays as name and mnemonic.
                button->setAccessibleName(StripMnemonic(t.text));
                button->setShortcut(QKeySequence::mnemonic(text));
            } else {
                button->setText(text);
            }
            // Inside a QDialog a push button is auto-default unless told otherwise, and would take
            // over Enter when focused. Turning this off leaves Enter to the template's default
            // button.
            button->setAutoDefault(false);
            button->setDefault(t.kind == ControlKind::DefaultPushButton);
            return button;
        }
        case ControlKind::CheckBox: return new QCheckBox(text, parent);
        case ControlKind::RadioButton: return new QRadioButton(text, parent);
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            for (const char* item : t.items) combo->addItem(QString::fromUtf8(item));
            return combo;
        }
        case ControlKind::Text: {
            auto* label = new QLabel(text, parent);
            // QLabel would otherwise guess the format and could render a text that looks like
            // markup as rich text.
            label->setTextFormat(Qt::PlainText);
            // A static text taller than one line wraps its words from the top, as on Windows.
            if (t.h >= 2 * kLineHeight) {
                label->setWordWrap(true);
                // Only the horizontal part of the alignment is kept; its vertical centring is
                // replaced by the top.
                label->setAlignment((TextAlignment(t.styles) & Qt::AlignHorizontal_Mask) |
                                    Qt::AlignTop);
            } else {
                label->setAlignment(TextAlignment(t.styles));
            }
            if (t.styles & style::kSunkenEdge) {
                label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
                label->setLineWidth(2);
            }
            return label;
        }
        case ControlKind::Frame: return new ImageView(parent);
        case ControlKind::Trackbar: {
            auto* trackbar = new Trackbar(parent);
            trackbar->SetSunkenEdge((t.styles & style::kSunkenEdge) != 0);
            return trackbar;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly((t.styles & style::kReadOnly) != 0);
            edit->setAlignment(TextAlignment(t.styles));
            // Digits alone: no sign and no group separator, whatever the locale.
            if (t.styles & style::kNumber)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            edit->setTextMargins(0, 0, 0, 0);
            return edit;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::Picture: {
            // The dialog puts the picture in (LoadTemplatePictures); the id travels with it.
            auto* picture = new QLabel(parent);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            picture->setProperty(kPictureResourceProperty, text);
            return picture;
        }
        case ControlKind::BlackFrame: {
            auto* frame = new QFrame(parent);
            if (t.styles & style::kSunkenEdge) {
                frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            } else {
                frame->setFrameStyle(QFrame::Box | QFrame::Plain);
                // A plain frame is drawn in the palette's WindowText colour, so black is set
                // there, on this frame's own copy of the palette.
                QPalette palette = frame->palette();
                palette.setColor(QPalette::WindowText, Qt::black);
                frame->setPalette(palette);
            }
            frame->setLineWidth(1);
            return frame;
        }
        case ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly((t.styles & style::kReadOnly) != 0);
            // The text wraps at the edit's width, so it never scrolls sideways.
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (t.styles & style::kBorder) edit->setFrameStyle(QFrame::Box | QFrame::Plain);
            return edit;
        }
    }
    // Reached only for a kind the switch does not handle; BuildDialogControls skips the null.
    return nullptr;
}

}  // namespace

DialogUnits::DialogUnits(double logicalDpi) {
    // A DPI of zero or below falls back to 96, where the base units are 6 by 13 pixels. At 144 DPI
    // they become 9 and 20, the latter rounded up from 19.5.
    const double dpi = logicalDpi > 0 ? logicalDpi : 96.0;
    m_baseX = static_cast<int>(std::lround(6.0 * dpi / 96.0));
    m_baseY = static_cast<int>(std::lround(13.0 * dpi / 96.0));
}

DialogUnits DialogUnits::ForScreen() {
    // The horizontal DPI serves both axes, and 96 stands in when there is no screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return DialogUnits(screen != nullptr ? screen->logicalDotsPerInchX() : 96.0);
}

// Four horizontal units make one base width and eight vertical units one base height. At 96 DPI,
// 50 units across are 50 * 6 / 4 = 75 pixels, and 14 units down are 22.75, rounded to 23.
int DialogUnits::ToPixelsX(int dialog_units) const { return MulDiv(dialog_units, m_baseX, 4); }
int DialogUnits::ToPixelsY(int dialog_units) const { return MulDiv(dialog_units, m_baseY, 8); }

QRect DialogUnits::ToPixels(int x, int y, int w, int h) const {
    // Position and size are rounded separately, so an edge can differ by a pixel from the
    // converted sum. At 96 DPI, x = 1 and w = 1 each become 2 pixels and end at 4, while 2 units
    // alone convert to 3.
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(w), ToPixelsY(h));
}

QWidget* DialogControls::Find(int id) const {
    const auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second : nullptr;
}

void DialogControls::Add(int id, QWidget* control) {
    // -1 marks controls without an id of their own, which cannot be looked up. A repeated id keeps
    // the control added last.
    if (id != -1) m_byId[id] = control;
}

QFont DialogFont(const DialogUnits& units) {
    QFont font = QApplication::font();
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Four units are exactly one base width, so this is the average character width the font may
    // not exceed.
    const int baseX = units.ToPixelsX(4);
    // An 8-point font at 96 DPI is 11 pixels high; average width as Windows computes it.
    for (int size = static_cast<int>(std::lround(11.0 * units.Scale())); size > kSmallestPixelSize;
         --size) {
        font.setPixelSize(size);
        // The alphabet has 52 letters, so dividing by 26, adding 1 and halving rounds the average.
        // An advance of 338 gives (13 + 1) / 2 = 7, too wide for a base of 6, while 312 gives (12
        // + 1) / 2 = 6 and is accepted.
        const int average = (QFontMetrics(font).horizontalAdvance(alphabet) / 26 + 1) / 2;
        if (average <= baseX) return font;
    }
    // The smallest size is taken without measuring, as there is nothing further to try.
    font.setPixelSize(kSmallestPixelSize);
    return font;
}

namespace {

// `largest` and the faces to try after it when a text does not fit, none wider than it: each
// size down to 8 pixels, first at its normal width, then semi-condensed.
std::vector<QFont> SmallerFaces(const QFont& largest) {
    std::vector<QFont> faces;
    // pixelSize() is -1 for a font set in points, hence the fallback of 11.
    const int top = largest.pixelSize() > 0 ? largest.pixelSize() : 11;
    const int widest = largest.stretch() > 0 ? largest.stretch() : int{QFont::Unstretched};
    for (int size = top; size >= kSmallestPixelSize; --size) {
        for (const int stretch : {int{QFont::Unstretched}, int{QFont::SemiCondensed}}) {
            // At the starting size a stretch wider than the original is left out. An unstretched
            // 11-pixel font yields eight faces, two for each size from 11 to 8, ending with the
            // semi-condensed 8.
            if (size == top && stretch > widest) continue;
            QFont face = largest;
            face.setPixelSize(size);
            face.setStretch(stretch);
            faces.push_back(face);
        }
    }
    return faces;
}

// The first of SmallerFaces(DialogFont) in which every text of the dialog's controls fits.
QFont FittingDialogFont(const QWidget* dialog, const DialogUnits& units) {
    std::vector<std::pair<const QWidget*, QString>> texts;
    // Only direct children are the template's controls; widgets nested inside them, such as the
    // parts of a combo box, are not asked for texts.
    for (const QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        for (const QString& text : ShownTexts(control)) texts.emplace_back(control, text);
    }
    const std::vector<QFont> faces = SmallerFaces(DialogFont(units));
    for (const QFont& face : faces) {
        const bool allFit = std::all_of(texts.begin(), texts.end(), [&face](const auto& shown) {
            return TextFits(shown.first, shown.second, face);
        });
        if (allFit) return face;
    }
    // Nothing fits, so the smallest and narrowest face is the closest available.
    return faces.back();
}

}  // namespace

void FitFontToWidth(QWidget* control, const QString& text) {
    if (control == nullptr) return;
    // The search starts from the parent's font, not the control's own, which an earlier call may
    // have shrunk. A shorter text can thus get the full size back.
    const QFont base =
        control->parentWidget() != nullptr ? control->parentWidget()->font() : control->font();
    QString shown = text;
    // Ampersands are dropped from the measured copy only; the control's text is not changed.
    shown.remove(QLatin1Char('&'));
    const std::vector<QFont> faces = SmallerFaces(base);
    const auto fitting = std::find_if(faces.begin(), faces.end(), [&](const QFont& face) {
        return TextFits(control, shown, face);
    });
    control->setFont(fitting != faces.end() ? *fitting : faces.back());
}

void SetFittedText(QWidget* label, const QString& text) {
    // The same text keeps its fitted font; windows set their labels after every change.
    if (auto* asLabel = qobject_cast<QLabel*>(label);
        asLabel != nullptr && asLabel->text() != text) {
        asLabel->setText(text);
        FitFontToWidth(asLabel, text);
    }
}

// Drops mnemonic markers and turns a doubled ampersand into a single one, so "&Save && E&xit"
// becomes "Save & Exit". A lone ampersand at the end is dropped too, and null gives an empty
// string.
QString StripMnemonic(const char* text) {
    QString result;
    if (text == nullptr) return result;
    const QString source = QString::fromUtf8(text);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == QLatin1Char('&')) {
            if (i + 1 < source.size() && source[i + 1] == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += source[i];
    }
    return result;
}

DialogControls BuildDialogControls(QWidget* dialog, const DialogTemplate& dialog_template,
                                   const DialogUnits& units) {
    dialog->setFixedSize(units.ToPixelsX(dialog_template.width),
                         units.ToPixelsY(dialog_template.height));
    DialogControls controls;
    int serial = 0;
    for (const ControlTemplate& t : dialog_template.controls) {
        QWidget* control = CreateControl(dialog, t);
        if (control == nullptr) continue;
        // Controls without an id are numbered in template order, as static0, static1 and so on;
        // the others do not advance the count.
        control->setObjectName(t.id != -1 ? QStringLiteral("control%1").arg(t.id)
                                          : QStringLiteral("static%1").arg(serial++));
        control->setGeometry(units.ToPixels(t.x, t.y, t.w, t.h));
        control->setEnabled((t.styles & style::kDisabled) == 0);
        // An explicit hide survives the showing of the dialog, so a hidden control stays hidden
        // until the code shows it.
        control->setVisible((t.styles & style::kHidden) == 0);
        controls.Add(t.id, control);
    }
    // This must follow the loop, because the font is chosen from the texts of the controls created
    // there. Those without a font of their own inherit it from the dialog.
    dialog->setFont(FittingDialogFont(dialog, units));
    return controls;
}

}  // namespace ui
