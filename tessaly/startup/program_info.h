// Tessaly's answers to `tessaly --help` and `tessaly --version`.
#pragma once

#include "core/program_start.h"

namespace tessaly {

const core::ProgramInfo& TessalyInfo();

}  // namespace tessaly
