// The main window's side of start-up: runs CMainDlg modally and gives the exit code (0 for OK).
#pragma once

#include "core/runs/program_start.h"

namespace tessaly {

int RunMainWindow(core::MainWindowRequest& request);

}  // namespace tessaly
