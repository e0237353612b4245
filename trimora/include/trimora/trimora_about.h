// Trimora's About box: template 100, its texts, addresses and pictures.
#pragma once

#include "ui/about_dlg.h"

namespace trimora {

const ui::AboutBox& TrimoraAboutBox();

}  // namespace trimora
