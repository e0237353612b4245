// Dialog template 102 (Trimora's main window), its string table and its pictures.
#pragma once

#include "ui/dialog_template.h"
#include "ui/resources.h"
#include "ui/session_controls.h"

#include <span>

namespace trimora {

// The ids both programs' windows share, then Trimora's own controls of template 102.
using enum ui::session_ids::SessionControl;
using ui::session_ids::IDI_ROTATE_LEFT;
using ui::session_ids::IDI_ROTATE_RIGHT;
using ui::session_ids::IDI_ZOOM_IN;
using ui::session_ids::IDI_ZOOM_OUT;
using ui::session_ids::IDR_MAINFRAME;
using ui::session_ids::ToolTipBinding;

enum MainDlgControl : int {
    IDC_LIGHTEN_PERCENT = 1022,
    IDC_DARKEN_PERCENT = 1023,
    IDC_OPTIONS = 1044,
    IDC_PREVIEW = 1045,
    IDC_TIPS = 1046,
    IDC_LIGHT_SLIDER = 1071,
    IDC_AUTO_UPDATE = 1094,
};

inline constexpr int IDC_MOVE_CURSOR = 139;

// The command posted at the end of a standalone start-up for the Tip of the Day check.
inline constexpr int ID_STARTUP_TIP = 110;

const ui::DialogTemplate& MainDlgTemplate();
std::span<const ToolTipBinding> MainDlgToolTips();
std::span<const ui::StringResource> TrimoraStrings();
std::span<const ui::PictureResource> TrimoraPictures();

}  // namespace trimora
