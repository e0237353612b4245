/*
 * Decides whether a text drawn in a given font fits the space a Qt control leaves for it. TextFits
 * gets a width from TextWidthRoom, which picks the measurement by the control's class, and
 * compares the advance of the text with it. Word-wrapped labels take another path, where the
 * height counts too. ShownTexts lists the strings of a control that a caller can measure this way.
 * Nothing is kept between calls, so an answer holds only for the control's present size and style.
 */
#include "src/text_room.h"

#include "ui/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

namespace ui {
namespace {

// initFrom copies what any widget has, such as its rectangle and state, so the text is set
// separately. The style then leaves out the indicator or bevel that goes with the requested
// element.
int ButtonRoom(const QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(contents, &option, button).width();
}

// Editable and frame are set by hand because the style's edit field depends on them. The drop-down
// arrow lies outside that field.
int ComboRoom(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

// The title of a group box keeps the inset of its left end on the right too.
int GroupBoxRoom(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // A box 200 wide whose title starts at 9 leaves 200 - 2 * 9 = 182. A negative start counts as
    // 0, so the room never exceeds the box.
    return box->width() - 2 * std::max(label.left(), 0);
}

// The width left for text; -1 for controls whose text is not measured.
int TextWidthRoom(const QWidget* control) {
    // Qt's default indent is -1, which the clamp turns into 0 instead of adding a pixel.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->contentsRect().width() - std::max(label->indent(), 0);
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return ButtonRoom(check, QStyle::SE_CheckBoxContents);
    if (const auto* radio = qobject_cast<const QRadioButton*>(control))
        return ButtonRoom(radio, QStyle::SE_RadioButtonContents);
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return ButtonRoom(button, QStyle::SE_PushButtonContents);
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return ComboRoom(combo);
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) return GroupBoxRoom(box);
    return -1;
}

bool WrappedTextFits(const QLabel* label, const QString& text, const QFontMetrics& metrics) {
    const QRect room = label->contentsRect();
    // Word wrap doesn't break inside a word. One that is too wide would stick out sideways while
    // the height still passed, so words are tested first.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room.width()) return false;
    }
    // The layout uses the room's width but may grow past its height: with 15-pixel lines and 40
    // pixels of height, two lines fit and three don't.
    const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), text);
    return needed.height() <= room.height();
}

}  // namespace

QStringList ShownTexts(const QWidget* control) {
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->pixmap().isNull() && label->textFormat() != Qt::RichText) texts << label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // The UTF-8 temporary lives until the end of the statement, which keeps the pointer valid
        // for the call.
        texts << StripMnemonic(button->text().toUtf8().constData());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        texts << StripMnemonic(box->title().toUtf8().constData());
    }
    // Null and empty strings compare equal in Qt, so blank combo items go too.
    texts.removeAll(QString());
    return texts;
}

bool TextFits(const QWidget* control, const QString& text, const QFont& font) {
    const int room = TextWidthRoom(control);
    // Controls that aren't measured, and empty texts, count as fitting, so they never force a
    // smaller font.
    if (room < 0 || text.isEmpty()) return true;
    const QFontMetrics metrics(font);
    if (const auto* label = qobject_cast<const QLabel*>(control); label && label->wordWrap())
        return WrappedTextFits(label, text, metrics);
    return metrics.horizontalAdvance(text) <= room;
}

}  // namespace ui
