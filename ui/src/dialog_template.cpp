#include "ui/dialog_template.h"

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
#include <QStyle>

#include <cmath>

namespace ui {
namespace {

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

Qt::Alignment TextAlignment(uint32_t styles) {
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
            button->setAutoDefault(false);
            button->setDefault(t.kind == ControlKind::DefaultPushButton);
            return button;
        }
        case ControlKind::CheckBox: return new QCheckBox(text, parent);
        case ControlKind::RadioButton: return new QRadioButton(text, parent);
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::ComboBox: return new QComboBox(parent);
        case ControlKind::Text: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(TextAlignment(t.styles));
            label->setTextFormat(Qt::PlainText);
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
    return nullptr;
}

}  // namespace

DialogUnits::DialogUnits(double logicalDpi) {
    const double dpi = logicalDpi > 0 ? logicalDpi : 96.0;
    m_baseX = static_cast<int>(std::lround(6.0 * dpi / 96.0));
    m_baseY = static_cast<int>(std::lround(13.0 * dpi / 96.0));
}

DialogUnits DialogUnits::ForScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return DialogUnits(screen != nullptr ? screen->logicalDotsPerInchX() : 96.0);
}

int DialogUnits::ToPixelsX(int dialog_units) const { return MulDiv(dialog_units, m_baseX, 4); }
int DialogUnits::ToPixelsY(int dialog_units) const { return MulDiv(dialog_units, m_baseY, 8); }

QRect DialogUnits::ToPixels(int x, int y, int w, int h) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(w), ToPixelsY(h));
}

QWidget* DialogControls::Find(int id) const {
    const auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second : nullptr;
}

void DialogControls::Add(int id, QWidget* control) {
    if (id != -1) m_byId[id] = control;
}

QFont DialogFont(const DialogUnits& units) {
    QFont font = QApplication::font();
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = units.ToPixelsX(4);
    // An 8-point font at 96 DPI is 11 pixels high; average width as Windows computes it.
    for (int size = static_cast<int>(std::lround(11.0 * units.Scale())); size > 8; --size) {
        font.setPixelSize(size);
        const int average = (QFontMetrics(font).horizontalAdvance(alphabet) / 26 + 1) / 2;
        if (average <= baseX) return font;
    }
    font.setPixelSize(8);
    return font;
}

namespace {

// Pixels of a control's width that its text cannot use.
int ReservedWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return 2 * label->frameWidth() + 2 * label->margin();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return control->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
               control->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return 6 + (button->icon().isNull() ? 0 : button->iconSize().width());
    return 0;
}

}  // namespace

void FitFontToWidth(QWidget* control, const QString& text) {
    if (control == nullptr) return;
    const QFont base =
        control->parentWidget() != nullptr ? control->parentWidget()->font() : control->font();
    const int available = control->width() - ReservedWidth(control);
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    QFont font = base;
    const int largest = base.pixelSize() > 0 ? base.pixelSize() : 11;
    for (int size = largest; size >= 8; --size) {
        for (int stretch : {100, 87}) {
            font.setPixelSize(size);
            font.setStretch(stretch);
            if (QFontMetrics(font).horizontalAdvance(shown) <= available) {
                control->setFont(font);
                return;
            }
        }
    }
    control->setFont(font);
}

void SetFittedText(QWidget* label, const QString& text) {
    // The same text keeps its fitted font; windows set their labels after every change.
    if (auto* asLabel = qobject_cast<QLabel*>(label);
        asLabel != nullptr && asLabel->text() != text) {
        asLabel->setText(text);
        FitFontToWidth(asLabel, text);
    }
}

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
    dialog->setFont(DialogFont(units));
    dialog->setFixedSize(units.ToPixelsX(dialog_template.width),
                         units.ToPixelsY(dialog_template.height));
    DialogControls controls;
    int serial = 0;
    for (const ControlTemplate& t : dialog_template.controls) {
        QWidget* control = CreateControl(dialog, t);
        if (control == nullptr) continue;
        control->setObjectName(t.id != -1 ? QStringLiteral("control%1").arg(t.id)
                                          : QStringLiteral("static%1").arg(serial++));
        control->setGeometry(units.ToPixels(t.x, t.y, t.w, t.h));
        const bool showsText = t.kind != ControlKind::Trackbar &&
                               t.kind != ControlKind::ProgressBar &&
                               t.kind != ControlKind::Picture &&
                               t.kind != ControlKind::MultiLineEdit && !(t.styles & style::kIcon);
        if (t.text != nullptr && showsText) FitFontToWidth(control, QString::fromUtf8(t.text));
        control->setEnabled((t.styles & style::kDisabled) == 0);
        control->setVisible((t.styles & style::kHidden) == 0);
        controls.Add(t.id, control);
    }
    return controls;
}

}  // namespace ui
