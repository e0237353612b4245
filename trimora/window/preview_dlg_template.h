// Dialog template 101 (the Preview window): a captioned pop-up without controls, whose size is
// replaced at start-up by the picture's.
#pragma once

#include "ui/dialog_template.h"

namespace trimora {

inline constexpr const char* kPreviewCaption = "Preview";

const ui::DialogTemplate& PreviewDlgTemplate();

}  // namespace trimora
