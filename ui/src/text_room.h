// The room a control leaves for its text, as its style draws it, and whether texts fit there in
// a given font. The dialogs choose their font with it and fit the labels whose text changes.
#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

namespace ui {

// The texts `control` shows as drawn (mnemonic markers removed): its text or title, or every
// item of a combo box. None for controls that show no text of their own.
QStringList ShownTexts(const QWidget* control);

// Whether `text` fits `control` in `font`: within the width its style leaves for text, on one
// line, or for a word-wrapped label on as many lines as its height holds.
bool TextFits(const QWidget* control, const QString& text, const QFont& font);

}  // namespace ui
