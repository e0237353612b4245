// Dialog template 102 (Tessaly's main window), its string table and its pictures.
#pragma once

#include "ui/dialog_template.h"
#include "ui/resources.h"
#include "ui/session_controls.h"

#include <span>

namespace tessaly {

// The ids both programs' windows share, then Tessaly's own controls of template 102.
using enum ui::session_ids::SessionControl;
using ui::session_ids::IDI_ROTATE_LEFT;
using ui::session_ids::IDI_ROTATE_RIGHT;
using ui::session_ids::IDI_ZOOM_IN;
using ui::session_ids::IDI_ZOOM_OUT;
using ui::session_ids::IDR_MAINFRAME;
using ui::session_ids::ToolTipBinding;

enum MainDlgControl : int {
    IDC_COLOR = 1003,
    IDC_ZOOM_RATIO = 1059,
    IDC_POINTER_INFO = 1058,
    IDC_BEST_NO_PADDING = 1065,
    IDC_BEST_NO_CROPPING = 1067,
    IDC_SIZE_LABEL = 1074,
};

// The best-size buttons' icons, and the crop frame's cursor (a cursor resource of its own).
inline constexpr int IDI_BEST_NO_PADDING = 139;
inline constexpr int IDI_BEST_NO_CROPPING = 141;
inline constexpr int IDC_MOVE_CURSOR = 139;

const ui::DialogTemplate& MainDlgTemplate();
std::span<const ToolTipBinding> MainDlgToolTips();
std::span<const ui::StringResource> TessalyStrings();
std::span<const ui::PictureResource> TessalyIcons();
std::span<const ui::PictureResource> TessalyCursors();

}  // namespace tessaly
