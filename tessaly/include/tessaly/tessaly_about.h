// Tessaly's About box: template 100 with string 120, its addresses and pictures.
#pragma once

#include "ui/about_dlg.h"

namespace tessaly {

// String 120: what Tessaly is for, shown in the box's text field.
extern const char kAboutParagraph[];

const ui::AboutBox& TessalyAboutBox();

}  // namespace tessaly
