// Dialog template 149 (the Options dialog), its tooltips and their strings.
#pragma once

#include "trimora/main_dlg_template.h"
#include "ui/dialog_template.h"
#include "ui/resources.h"

#include <span>

namespace trimora {

// Control ids of template 149 (OK and Cancel are IDOK and IDCANCEL).
enum OptionsDlgControl : int {
    IDC_PROGRESSIVE = 1074,
    IDC_QUALITY_SLIDER = 1076,
    IDC_QUALITY_EDIT = 1077,
    IDC_DECIMATE = 1079,
    IDC_OUTPUT_WIDTH = 1083,
    IDC_OUTPUT_HEIGHT = 1085,
    IDC_SOURCE_WIDTH = 1086,
    IDC_SOURCE_HEIGHT = 1087,
    IDC_SCALE = 1088,
    IDC_CROP = 1089,
    IDC_OUTPUT_TYPE = 1090,
    IDC_CROP_WIDTH = 1091,
    IDC_CROP_HEIGHT = 1092,
    IDC_PREVIEW_SAVE = 1099,
    IDC_LIMIT_FILE_SIZE = 1100,
    IDC_MAX_FILE_KB = 1101,
};

const ui::DialogTemplate& OptionsDlgTemplate();
std::span<const ToolTipBinding> OptionsDlgToolTips();
std::span<const ui::StringResource> OptionsDlgStrings();

}  // namespace trimora
