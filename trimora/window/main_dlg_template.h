// Dialog template 102 (Trimora's main window), its string table and its pictures.
#pragma once

#include "ui/dialog_template.h"
#include "ui/resources.h"

#include <span>

namespace trimora {

// Control ids of template 102.
enum MainDlgControl : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_OPEN = 1001,
    IDC_SAVE = 1002,
    IDC_OUTPUT_VIEW = 1005,
    IDC_SHARPEN_PERCENT = 1019,
    IDC_SMOOTH_PERCENT = 1020,
    IDC_ORIGINAL_VIEW = 1021,
    IDC_LIGHTEN_PERCENT = 1022,
    IDC_DARKEN_PERCENT = 1023,
    IDC_ABOUT = 1043,
    IDC_OPTIONS = 1044,
    IDC_PREVIEW = 1045,
    IDC_TIPS = 1046,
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
    IDC_LIGHT_SLIDER = 1071,
    IDC_AUTO_UPDATE = 1094,
};

// Picture ids.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDI_ROTATE_RIGHT = 134;
inline constexpr int IDI_ROTATE_LEFT = 135;
inline constexpr int IDI_ZOOM_OUT = 136;
inline constexpr int IDI_ZOOM_IN = 137;
inline constexpr int IDC_MOVE_CURSOR = 139;

// The command posted at the end of a standalone start-up for the Tip of the Day check.
inline constexpr int ID_STARTUP_TIP = 110;

struct ToolTipBinding {
    int controlId;
    int stringId;
};

const ui::DialogTemplate& MainDlgTemplate();
std::span<const ToolTipBinding> MainDlgToolTips();
std::span<const ui::StringResource> TrimoraStrings();
std::span<const ui::PictureResource> TrimoraPictures();

}  // namespace trimora
