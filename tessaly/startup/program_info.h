// Tessaly's answers to `tessaly --help` and `tessaly --version`.
#pragma once

#include "core/runs/program_start.h"

namespace tessaly {

const core::ProgramInfo& TessalyInfo();

}  // namespace tessaly
