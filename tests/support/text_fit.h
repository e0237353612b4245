// Whether every text of a window fits the control that shows it: each label, button, check box,
// radio button, group box title, line edit and every item of a combo box, measured in the
// control's own font against the room its style leaves for text (frames, indicators, the
// combo box's arrow taken off). Word-wrapped labels and multi-line edits must hold their whole
// text within their height.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

namespace test_support {

// The text as drawn: mnemonic markers removed, "&&" kept as one ampersand.
inline QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// "name: "text" needs N px, has M" for a text too wide; empty when it fits.
inline QString Misfit(const QWidget& control, const QString& text, int needed, int room) {
    if (needed <= room) return {};
    return QStringLiteral("%1: \"%2\" needs %3 px, has %4")
        .arg(control.objectName(), text)
        .arg(needed)
        .arg(room);
}

inline QString LabelMisfit(const QLabel& label) {
    const QString text = label.text();
    if (text.isEmpty() || label.textFormat() == Qt::RichText) return {};
    const QRect room =
        label.contentsRect().adjusted(label.indent() > 0 ? label.indent() : 0, 0, 0, 0);
    const QFontMetrics metrics(label.font());
    if (!label.wordWrap())
        return Misfit(label, text, metrics.horizontalAdvance(text), room.width());
    // Wrapped: no word wider than the control, and every line within its height.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (QString misfit = Misfit(label, word, metrics.horizontalAdvance(word), room.width());
            !misfit.isEmpty())
            return misfit;
    }
    const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap | label.alignment(), text);
    if (needed.height() <= room.height()) return {};
    return QStringLiteral("%1: \"%2\" needs %3 px of height, has %4")
        .arg(label.objectName(), text)
        .arg(needed.height())
        .arg(room.height());
}

inline QString ButtonMisfit(const QAbstractButton& button, QStyle::SubElement contents) {
    if (button.text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const int room = button.style()->subElementRect(contents, &option, &button).width();
    const QString shown = ShownText(button.text());
    return Misfit(button, shown, QFontMetrics(button.font()).horizontalAdvance(shown), room);
}

inline QStringList ComboMisfits(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const int room =
        combo.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
            .width();
    const QFontMetrics metrics(combo.font());
    QStringList misfits;
    for (int i = 0; i < combo.count(); ++i) {
        const QString item = combo.itemText(i);
        if (QString misfit = Misfit(combo, item, metrics.horizontalAdvance(item), room);
            !misfit.isEmpty())
            misfits << misfit;
    }
    return misfits;
}

inline QString LineEditMisfit(const QLineEdit& edit) {
    if (edit.text().isEmpty()) return {};
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QMargins margins = edit.textMargins();
    // A line edit keeps 2 pixels clear on each side of its text.
    const int room =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).width() -
        margins.left() - margins.right() - 4;
    return Misfit(edit, edit.text(), QFontMetrics(edit.font()).horizontalAdvance(edit.text()),
                  room);
}

inline QString GroupBoxMisfit(const QGroupBox& box) {
    if (box.title().isEmpty()) return {};
    // The title runs from the frame's left inset to the same inset on the right.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const int room = box.width() - 2 * label.left();
    const QString shown = ShownText(box.title());
    return Misfit(box, shown, QFontMetrics(box.font()).horizontalAdvance(shown), room);
}

inline QString PlainTextEditMisfit(const QPlainTextEdit& edit) {
    const QString text = edit.toPlainText();
    if (text.isEmpty()) return {};
    const int margin = static_cast<int>(edit.document()->documentMargin());
    const QRect room = edit.viewport()->rect().adjusted(margin, margin, -margin, -margin);
    const QRect needed =
        QFontMetrics(edit.font()).boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
    if (needed.height() <= room.height()) return {};
    return QStringLiteral("%1: the text needs %2 px of height, has %3")
        .arg(edit.objectName())
        .arg(needed.height())
        .arg(room.height());
}

// Every text of `window`'s controls that does not fit, one line each; empty when all fit.
inline QStringList TextsThatDoNotFit(const QWidget& window) {
    QStringList misfits;
    const auto add = [&misfits](const QString& misfit) {
        if (!misfit.isEmpty()) misfits << misfit;
    };
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            add(LabelMisfit(*label));
        } else if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
            add(ButtonMisfit(*check, QStyle::SE_CheckBoxContents));
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
            add(ButtonMisfit(*radio, QStyle::SE_RadioButtonContents));
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            add(ButtonMisfit(*button, QStyle::SE_PushButtonContents));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
            misfits << ComboMisfits(*combo);
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            if (qobject_cast<const QComboBox*>(edit->parentWidget()) == nullptr)
                add(LineEditMisfit(*edit));
        } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
            add(GroupBoxMisfit(*box));
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
            add(PlainTextEditMisfit(*text));
        }
    }
    return misfits;
}

}  // namespace test_support
