// Dialogs described as tables of controls, the way a resource script describes them: each control
// has a numeric id, a kind, a text, a position and size in dialog units and a set of styles.
// BuildDialogControls creates the Qt widgets at the pixel positions the dialog units give and
// registers them by id, so the window code finds its controls by the same numbers.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <span>

class QFont;
class QWidget;

namespace ui {

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    CheckBox,     // automatic check box
    RadioButton,  // automatic radio button
    Text,         // static text; alignment from the styles
    Frame,        // static frame (an image view's border)
    Trackbar,
    Edit,
    ProgressBar,
    ComboBox,
    GroupBox,
    Picture,        // static showing the icon whose resource id is its text, "128"; none if null
    BlackFrame,     // static frame: a black outline, or a sunken rule with style::kSunkenEdge
    MultiLineEdit,  // multi-line edit with word wrap; plain text
};

// Styles of a control, as flags.
namespace style {
inline constexpr uint32_t kDisabled = 1u << 0;
inline constexpr uint32_t kHidden = 1u << 1;
inline constexpr uint32_t kAlignRight = 1u << 2;
inline constexpr uint32_t kAlignCenter = 1u << 3;
inline constexpr uint32_t kSunkenEdge = 1u << 4;   // client edge: a sunken 2-pixel border
inline constexpr uint32_t kBorder = 1u << 5;       // thin border
inline constexpr uint32_t kEtchedFrame = 1u << 6;  // static drawn as an etched frame
inline constexpr uint32_t kReadOnly = 1u << 7;
inline constexpr uint32_t kNumber = 1u << 8;       // edit accepts digits only
inline constexpr uint32_t kIcon = 1u << 9;         // push button showing an icon, no text
inline constexpr uint32_t kNoTicks = 1u << 10;     // trackbar without tick marks
inline constexpr uint32_t kSelRange = 1u << 11;    // trackbar shows a selection range
inline constexpr uint32_t kGroupStart = 1u << 12;  // first control of a group
}  // namespace style

struct ControlTemplate {
    int id;  // -1 for controls the code never addresses
    ControlKind kind;
    const char* text;  // template text, "&" marking the mnemonic; null for none
    int x, y, w, h;    // dialog units; a Text control at least two lines high wraps its words
    uint32_t styles;
    std::span<const char* const> items = {};  // a ComboBox's list, in order
};

struct DialogTemplate {
    int id;
    int width, height;  // dialog units
    std::span<const ControlTemplate> controls;
};

// The property of a Picture control that holds its resource id, as text.
inline constexpr const char* kPictureResourceProperty = "pictureResource";

// Converts dialog units to pixels from the base units of the 8-point dialog font: 6 x 13 pixels
// per 4 x 8 dialog units at 96 DPI, scaled by logical DPI / 96. Rounds like MulDiv.
class DialogUnits {
public:
    explicit DialogUnits(double logicalDpi = 96.0);
    // The logical DPI of the primary screen (96 without one).
    static DialogUnits ForScreen();

    int ToPixelsX(int dialog_units) const;
    int ToPixelsY(int dialog_units) const;
    QRect ToPixels(int x, int y, int w, int h) const;
    double Scale() const { return m_baseX / 6.0; }

private:
    int m_baseX;
    int m_baseY;
};

// The widgets of one dialog, by control id.
class DialogControls {
public:
    QWidget* Find(int id) const;
    template <typename T>
    T* Get(int id) const {
        return qobject_cast<T*>(Find(id));
    }
    void Add(int id, QWidget* control);
    const std::map<int, QWidget*>& All() const { return m_byId; }

private:
    std::map<int, QWidget*> m_byId;
};

// The largest font a dialog uses: the platform's UI font at the largest pixel size (at most that
// of an 8-point font) whose average character is no wider than the dialog's horizontal base
// unit, so that texts take about the room the template gave them.
QFont DialogFont(const DialogUnits& units);

// Gives `control` the largest font, no larger than its parent's, that shows `text` within the
// control's width: the same size semi-condensed first, then smaller sizes down to 8 pixels.
// For texts that change at run time; the template's texts fit the dialog's font.
void FitFontToWidth(QWidget* control, const QString& text);

// Sets a label's text and fits its font to it.
void SetFittedText(QWidget* label, const QString& text);

// Sizes `dialog` to the template, creates every control as its child and returns the map of ids.
// Icon buttons keep their text as accessible name and mnemonic shortcut. The dialog's font is the
// largest of DialogFont's face and its smaller or semi-condensed variants in which every text of
// the template (combo box items included) fits its control, one font for the whole dialog, so
// that the layout in dialog units holds whatever the platform's font measures.
DialogControls BuildDialogControls(QWidget* dialog, const DialogTemplate& dialog_template,
                                   const DialogUnits& units);

// The template text without its mnemonic marker ("&Open..." -> "Open...").
QString StripMnemonic(const char* text);

}  // namespace ui
