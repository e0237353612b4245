/*
 * Keeps the main dialog as data: constant tables of controls, tool tips, strings, icons and one
 * cursor, with small functions at the end that hand them out. The tables are joined by numbers
 * alone. A control's id leads through the tool-tip table to a string number, and that number to a
 * row of the string table. Nothing here checks these links, so a number changed in one table must
 * be changed in the other as well. The tables are in an unnamed namespace, so other source files
 * reach them through the functions, which return views of the same read-only rows and copy
 * nothing.
 */
#include "tessaly/main_dlg_template.h"

namespace tessaly {
namespace {

using ui::ControlKind;
using ui::session_ids::kTrackbar;
namespace st = ui::style;

// Tessaly's percents are plain text, left-aligned in their boxes.
constexpr uint32_t kPercentBox = ui::session_ids::kPercentBox;

// Template 102: 407 x 261 dialog units. The zoom slider runs from "Crop" (zooming in) to
// "Matte" (padding).
const ui::ControlTemplate kMainDlgControls[] = {
    {IDC_ZOOM_IN, ControlKind::PushButton, "&+Button1", 1, 6, 16, 16, st::kIcon},
    {IDC_ZOOM_SLIDER, ControlKind::Trackbar, "Slider1", 19, 6, 172, 16, kTrackbar | st::kSelRange},
    {IDC_ZOOM_OUT, ControlKind::PushButton, "&-Button1", 193, 6, 16, 16, st::kIcon},
    {IDC_SIZE_LABEL, ControlKind::Text, "Size:", 223, 7, 16, 8, 0},
    {IDC_SIZE_SLIDER, ControlKind::Trackbar, "Slider1", 245, 6, 137, 12, kTrackbar},
    {IDC_SIZE_EDIT, ControlKind::Edit, nullptr, 382, 6, 24, 12,
     st::kReadOnly | st::kDisabled | st::kAlignRight | st::kNumber | st::kBorder},
    {-1, ControlKind::Text, "Crop", 2, 23, 17, 9, 0},
    {IDC_ZOOM_RATIO, ControlKind::Text, "1:123", 97, 23, 24, 9, st::kSunkenEdge | st::kHidden},
    {IDC_BEST_NO_PADDING, ControlKind::PushButton, "Button1", 146, 23, 12, 8, st::kIcon},
    {IDC_BEST_NO_CROPPING, ControlKind::PushButton, "Button1", 162, 23, 12, 8, st::kIcon},
    {-1, ControlKind::Text, "Matte", 191, 23, 19, 9, 0},
    {IDC_ORIGINAL_INFO, ControlKind::Text, "99 x 99", 51, 33, 102, 9, 0},
    {IDC_STATUS, ControlKind::Text, nullptr, 232, 33, 46, 8, st::kAlignRight},
    {IDC_OUTPUT_INFO, ControlKind::Text, "99 x 99", 231, 33, 174, 9, st::kAlignCenter},
    {IDC_PROGRESS, ControlKind::ProgressBar, "Progress1", 281, 33, 124, 9, st::kBorder},
    {IDC_ORIGINAL_VIEW, ControlKind::Frame, nullptr, 2, 43, 202, 186, st::kEtchedFrame},
    {IDC_ROTATE_RIGHT, ControlKind::PushButton, "&RButton1", 210, 44, 19, 17, st::kIcon},
    {IDC_ROTATE_LEFT, ControlKind::PushButton, "Button1", 210, 66, 19, 17, st::kIcon},
    {IDC_OUTPUT_VIEW, ControlKind::Frame, nullptr, 232, 43, 174, 160, st::kEtchedFrame},
    {-1, ControlKind::Text, "Smooth", 220, 203, 25, 8, 0},
    {-1, ControlKind::Text, "Sharpen", 377, 203, 27, 8, 0},
    {IDC_SMOOTH_PERCENT, ControlKind::Text, "0%", 220, 212, 24, 12, kPercentBox},
    {IDC_BLUR_SLIDER, ControlKind::Trackbar, "Slider1", 244, 212, 137, 12, kTrackbar},
    {IDC_SHARPEN_PERCENT, ControlKind::Text, "0%", 381, 212, 24, 12, kPercentBox},
    {IDC_COLOR, ControlKind::PushButton, "&Color...", 232, 227, 42, 14, 0},
    {IDC_SAVE, ControlKind::PushButton, "&Save...", 358, 227, 42, 14, 0},
    {IDOK, ControlKind::PushButton, "OK", 358, 227, 42, 14, 0},
    {IDC_OPEN, ControlKind::PushButton, "&Open...", 162, 244, 42, 14, st::kDisabled},
    {IDC_POINTER_INFO, ControlKind::Text, "x: y:", 5, 244, 169, 8, st::kAlignCenter | st::kHidden},
    {IDC_ABOUT, ControlKind::PushButton, "&About...", 232, 244, 42, 14, 0},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 358, 244, 42, 14, 0},
    {IDC_LIVE_FILE_SIZE, ControlKind::Text, nullptr, 276, 230, 80, 9, st::kAlignCenter},
    {IDC_STOP_WORK, ControlKind::PushButton, "Cancel", 296, 244, 42, 14, st::kHidden},
};

// The size must enclose the rows above: the output view ends at 232 + 174 = 406 of 407 units
// across, and the bottom buttons at 244 + 14 = 258 of 261 down. Save and OK fill the same
// rectangle (358, 227, 42 x 14), so only one of them can be in use at a time.
const ui::DialogTemplate kMainDlgTemplate{102, 407, 261, kMainDlgControls};

// Pairs a control id with a string number, not with a text: IDC_ZOOM_IN gives 110, which is "Zoom
// in (enlarge) image" in kTessalyStrings. A new row needs a string with its number there. The stop
// button also reads "Cancel" but has no row, so tip 116 belongs to IDCANCEL alone.
const ToolTipBinding kMainDlgToolTips[] = {
    {IDC_ZOOM_IN, 110},
    {IDC_ZOOM_SLIDER, 108},
    {IDC_ZOOM_OUT, 111},
    {IDC_SIZE_SLIDER, 121},
    {IDC_BEST_NO_PADDING, 112},
    {IDC_BEST_NO_CROPPING, 113},
    {IDC_ROTATE_RIGHT, 102},
    {IDC_ROTATE_LEFT, 103},
    {IDC_SMOOTH_PERCENT, 106},
    {IDC_BLUR_SLIDER, 105},
    {IDC_SHARPEN_PERCENT, 107},
    {IDC_COLOR, 104},
    {IDC_SAVE, 117},
    {IDOK, 115},
    {IDC_OPEN, 119},
    {IDC_ABOUT, 118},
    {IDCANCEL, 116},
};

// The texts are exact, blanks included: 102 has two blanks before "90", 104 before "image".
const ui::StringResource kTessalyStrings[] = {
    {102, "Rotate image right by  90 degrees"},
    {103, "Rotate image left by 90 degrees"},
    {104, "Set matte color for a padded  image"},
    {105, "Smooth or Sharpen image"},
    {106, "Percent image has been smoothed"},
    {107, "Percent image has been sharpened"},
    {108, "Enlarge or Reduce image to fit output window"},
    {110, "Zoom in (enlarge) image"},
    {111, "Zoom out (reduce) image"},
    {112, "Set image to best size (no padding, some cropping)"},
    {113, "Set image to best size (padding, no cropping)"},
    {115, "Apply changes and dismiss dialog"},
    {116, "Ignore changes and dismiss dialog"},
    {117, "Save changes to output image to a new file"},
    {118, "Display About dialog box"},
    {119, "Open a new image file"},
    {121, "Set the size of the output image to the value displayed to the right (NxN)"},
};

// 134 to 137 and the frame's cursor are the drawings Trimora uses too.
const ui::PictureResource kTessalyIcons[] = {
    {IDR_MAINFRAME, ":/tessaly/icon128.xpm"},        {IDI_ROTATE_RIGHT, ":/tessaly/icon134.xpm"},
    {IDI_ROTATE_LEFT, ":/tessaly/icon135.xpm"},      {IDI_ZOOM_OUT, ":/tessaly/icon136.xpm"},
    {IDI_ZOOM_IN, ":/tessaly/icon137.xpm"},          {IDI_BEST_NO_PADDING, ":/tessaly/icon139.xpm"},
    {IDI_BEST_NO_CROPPING, ":/tessaly/icon141.xpm"},
};
// The cursor is in a table of its own: its drawing is cursor139.xpm, while icon139.xpm is a
// different picture with the same number. Its row also gives the two numbers after the path, which
// the icon rows leave to their defaults.
const ui::PictureResource kTessalyCursors[] = {
    {IDC_MOVE_CURSOR, ":/tessaly/cursor139.xpm", 0, 0},
};

}  // namespace

// The reference and the spans below stay valid for the whole run, because they refer to objects
// with static storage.
const ui::DialogTemplate& MainDlgTemplate() { return kMainDlgTemplate; }
std::span<const ToolTipBinding> MainDlgToolTips() { return kMainDlgToolTips; }
// Look strings up by number, not by position: 109, 114 and 120 are not in use, so row 7 holds 110
// and not 109.
std::span<const ui::StringResource> TessalyStrings() { return kTessalyStrings; }
std::span<const ui::PictureResource> TessalyIcons() { return kTessalyIcons; }
std::span<const ui::PictureResource> TessalyCursors() { return kTessalyCursors; }

}  // namespace tessaly
