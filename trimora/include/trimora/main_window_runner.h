// The main window's side of start-up: RunMainWindow (declared in trimora_app.h) runs CMainDlg
// through the shared runner (ui/window_runner.h), which also gives the owner window of /H.
#pragma once

#include "ui/window_runner.h"

namespace trimora {

using ui::CanOpenDisplay;
using ui::SetNativeOwner;

}  // namespace trimora
