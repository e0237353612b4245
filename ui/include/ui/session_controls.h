// The control and picture ids both programs' main windows share: their templates (102) give
// these controls the same ids, and the shared window code (session_window.h) finds them by them.
#pragma once

#include "ui/dialog_template.h"

#include <cstdint>

namespace ui::session_ids {

enum SessionControl : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_OPEN = 1001,
    IDC_SAVE = 1002,
    IDC_OUTPUT_VIEW = 1005,
    IDC_SHARPEN_PERCENT = 1019,
    IDC_SMOOTH_PERCENT = 1020,
    IDC_ORIGINAL_VIEW = 1021,
    IDC_ABOUT = 1043,
    IDC_BLUR_SLIDER = 1055,
    IDC_ZOOM_SLIDER = 1056,
    IDC_ORIGINAL_INFO = 1057,
    IDC_ROTATE_RIGHT = 1060,
    IDC_SIZE_SLIDER = 1061,
    IDC_ROTATE_LEFT = 1062,
    IDC_ZOOM_IN = 1063,
    IDC_ZOOM_OUT = 1064,
    IDC_STATUS = 1066,
    IDC_SIZE_EDIT = 1068,
    IDC_OUTPUT_INFO = 1069,
    IDC_PROGRESS = 1070,
    IDC_LIVE_FILE_SIZE = 1102,  // the size of the file a save writes now
    IDC_STOP_WORK = 1103,       // stops the long work the progress display shows
};

// Picture ids: the program icon, the rotation and zoom buttons' icons.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDI_ROTATE_RIGHT = 134;
inline constexpr int IDI_ROTATE_LEFT = 135;
inline constexpr int IDI_ZOOM_OUT = 136;
inline constexpr int IDI_ZOOM_IN = 137;

// The styles of the shared controls: trackbars without ticks on a sunken edge, and the sunken
// percent boxes beside the smooth/sharpen slider (each program's template adds an alignment).
inline constexpr uint32_t kTrackbar = style::kNoTicks | style::kSunkenEdge;
inline constexpr uint32_t kPercentBox = style::kSunkenEdge;

// A tooltip: the control and the id of its text in the program's string table.
struct ToolTipBinding {
    int controlId;
    int stringId;
};

}  // namespace ui::session_ids
