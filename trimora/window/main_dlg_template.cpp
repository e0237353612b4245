/*
 * Holds the main dialog's fixed data as constant tables: the controls with their places and
 * styles, the tooltip bindings, the texts and the pictures. CMainDlg builds its controls from the
 * template and hands the other tables to its start-up, which joins them by number: a control id
 * leads to a string id, and that to a text. The four functions at the end give access to the
 * tables without copying them.
 */
#include "trimora/main_dlg_template.h"

namespace trimora {
namespace {

using ui::ControlKind;
using ui::session_ids::kTrackbar;
namespace st = ui::style;

// Trimora centres its percents in their boxes.
constexpr uint32_t kPercentBox = ui::session_ids::kPercentBox | st::kAlignCenter;

// Template 102: 408 x 270 dialog units; the last row shows the file size and stops long work.
const ui::ControlTemplate kMainDlgControls[] = {
    {IDC_ZOOM_IN, ControlKind::PushButton, "&+Button1", 1, 6, 16, 16, st::kIcon},
    {IDC_ZOOM_SLIDER, ControlKind::Trackbar, "Slider1", 19, 6, 172, 16, kTrackbar | st::kSelRange},
    {IDC_ZOOM_OUT, ControlKind::PushButton, "&-Button1", 193, 6, 16, 16, st::kIcon},
    {-1, ControlKind::Text, "Minimum size", 8, 22, 43, 9, 0},
    {-1, ControlKind::Text, "Full Size", 169, 22, 30, 9, 0},
    {IDC_ORIGINAL_INFO, ControlKind::Text, "99 x 99", 58, 24, 102, 9, st::kAlignCenter},
    {-1, ControlKind::Text, "Size:", 221, 9, 16, 8, 0},
    {IDC_SIZE_SLIDER, ControlKind::Trackbar, "Slider1", 243, 6, 137, 12, kTrackbar},
    {IDC_SIZE_EDIT, ControlKind::Edit, nullptr, 380, 6, 24, 12,
     st::kReadOnly | st::kDisabled | st::kAlignRight | st::kNumber},
    {IDC_OUTPUT_INFO, ControlKind::Text, "99 x 99", 233, 23, 172, 9, 0},
    {IDC_STATUS, ControlKind::Text, nullptr, 232, 23, 46, 8, st::kAlignRight},
    {IDC_PROGRESS, ControlKind::ProgressBar, "Progress1", 281, 23, 124, 9, st::kBorder},
    {IDC_ORIGINAL_VIEW, ControlKind::Frame, nullptr, 2, 34, 202, 186, st::kEtchedFrame},
    {IDC_ROTATE_RIGHT, ControlKind::PushButton, "&RButton1", 210, 34, 19, 17, st::kIcon},
    {IDC_ROTATE_LEFT, ControlKind::PushButton, "Button1", 210, 56, 19, 17, st::kIcon},
    {IDC_OUTPUT_VIEW, ControlKind::Frame, nullptr, 232, 34, 174, 160, st::kEtchedFrame},
    {1092, ControlKind::Text, "Smoother", 217, 195, 34, 8, 0},
    {1093, ControlKind::Text, "Sharper", 379, 195, 27, 8, 0},
    {IDC_SMOOTH_PERCENT, ControlKind::Text, "0%", 217, 204, 24, 12, kPercentBox},
    {IDC_BLUR_SLIDER, ControlKind::Trackbar, "Slider1", 242, 204, 137, 12, kTrackbar},
    {IDC_SHARPEN_PERCENT, ControlKind::Text, "0%", 379, 204, 24, 12, kPercentBox},
    {IDC_DARKEN_PERCENT, ControlKind::Text, "0%", 217, 217, 24, 12, kPercentBox},
    {IDC_LIGHT_SLIDER, ControlKind::Trackbar, "Slider1", 242, 217, 137, 12, kTrackbar},
    {IDC_LIGHTEN_PERCENT, ControlKind::Text, "0%", 379, 217, 24, 12, kPercentBox},
    {-1, ControlKind::Text, "Darker", 217, 230, 27, 8, 0},
    {-1, ControlKind::Text, "Lighter", 379, 229, 25, 8, 0},
    {IDC_ABOUT, ControlKind::PushButton, "&About...", 3, 240, 42, 14, 0},
    {IDC_TIPS, ControlKind::PushButton, "Tips...", 48, 240, 42, 14, 0},
    {IDC_OPEN, ControlKind::PushButton, "&Open...", 93, 240, 42, 14, st::kDisabled},
    {IDC_OPTIONS, ControlKind::PushButton, "Op&tions...", 139, 240, 42, 14, 0},
    {IDC_AUTO_UPDATE, ControlKind::CheckBox, "Auto Update", 206, 242, 54, 10, 0},
    {IDC_PREVIEW, ControlKind::PushButton, "&Preview...", 270, 240, 42, 14, 0},
    {IDC_SAVE, ControlKind::PushButton, "&Save...", 316, 240, 42, 14, 0},
    {IDOK, ControlKind::PushButton, "OK", 316, 240, 42, 14, 0},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 362, 240, 42, 14, 0},
    {IDC_LIVE_FILE_SIZE, ControlKind::Text, nullptr, 270, 258, 88, 9, st::kAlignRight},
    {IDC_STOP_WORK, ControlKind::PushButton, "Cancel", 362, 256, 42, 12, st::kHidden},
};

// Some controls share space, so moving one means checking its partner. Save and OK have the same
// rectangle, 42 x 14 at (316, 240), and the output info text, from x = 233 to 405, lies over the
// status text and the progress bar in the same row. The lowest control, the hidden Cancel, ends at
// 256 + 12 = 268, just inside the height of 270. The labels with id -1 share that number, so it
// cannot single one of them out.
const ui::DialogTemplate kMainDlgTemplate{102, 408, 270, kMainDlgControls};

// The second number is an id in kTrimoraStrings: IDC_ZOOM_IN leads to 210, "Zoom in (enlarge)
// image". Each string there is bound to one control here, so a new binding needs its text added as
// well. The darken and lighten percents have no binding, unlike the smooth and sharpen ones.
const ToolTipBinding kMainDlgToolTips[] = {
    {IDC_ZOOM_IN, 210},        {IDC_ZOOM_SLIDER, 208},  {IDC_ZOOM_OUT, 211},
    {IDC_SIZE_SLIDER, 221},    {IDC_ROTATE_RIGHT, 202}, {IDC_ROTATE_LEFT, 203},
    {IDC_SMOOTH_PERCENT, 206}, {IDC_BLUR_SLIDER, 205},  {IDC_SHARPEN_PERCENT, 207},
    {IDC_LIGHT_SLIDER, 224},   {IDC_ABOUT, 218},        {IDC_TIPS, 222},
    {IDC_OPEN, 219},           {IDC_OPTIONS, 223},      {IDC_AUTO_UPDATE, 225},
    {IDC_PREVIEW, 226},        {IDC_SAVE, 217},         {IDOK, 215},
    {IDCANCEL, 216},
};

// The texts are exact, blanks included: 202 has two blanks before "90", 225 ends in one.
const ui::StringResource kTrimoraStrings[] = {
    {202, "Rotate image right by  90 degrees"},
    {203, "Rotate image left by 90 degrees"},
    {205, "Smooth or sharpen image"},
    {206, "Percent image has been smoothed"},
    {207, "Percent image has been sharpened"},
    {208, "Enlarge or Reduce image to fit output window"},
    {210, "Zoom in (enlarge) image"},
    {211, "Zoom out (reduce) image"},
    {215, "Apply changes and dismiss dialog"},
    {216, "Exit this application"},
    {217, "Save changes to output image to a new file"},
    {218, "Display About dialog box"},
    {219, "Open a new image file"},
    {221, "Set the size of the output image to the value displayed to the right (NxN)"},
    {222, "Display helpful hints for using this software"},
    {223, "Set JPEG, image type, and resize options"},
    {224, "Darken or lighten image"},
    {225, "If checked, apply lighten/darken, smooth/sharpen operations on image updates "},
    {226, "View the output image as actual file type and size"},
};

// The number in each file name equals the picture's id, as in icon128 for IDR_MAINFRAME, which is
// 128. The paths starting with a colon are Qt resources and resolve only once these are
// registered; MoveCursor in main_dlg.cpp does so before it loads the cursor from this table.
const ui::PictureResource kTrimoraPictures[] = {
    {IDR_MAINFRAME, ":/trimora/icon128.xpm"},   {IDI_ROTATE_RIGHT, ":/trimora/icon134.xpm"},
    {IDI_ROTATE_LEFT, ":/trimora/icon135.xpm"}, {IDI_ZOOM_OUT, ":/trimora/icon136.xpm"},
    {IDI_ZOOM_IN, ":/trimora/icon137.xpm"},     {IDC_MOVE_CURSOR, ":/trimora/cursor139.xpm", 0, 0},
};

}  // namespace

// The template has static storage, so callers may keep the reference and own nothing.
const ui::DialogTemplate& MainDlgTemplate() { return kMainDlgTemplate; }
// The span takes its length from the array, so a row added to the table needs no count changed;
// the two functions below work the same way.
std::span<const ToolTipBinding> MainDlgToolTips() { return kMainDlgToolTips; }
std::span<const ui::StringResource> TrimoraStrings() { return kTrimoraStrings; }
std::span<const ui::PictureResource> TrimoraPictures() { return kTrimoraPictures; }

}  // namespace trimora
