/*
 * Runs batch and restore on the window's session; each result overwrites m_lastRunSaved.
 */
#include "core/window_operations.h"

#include "core/unattended_runs.h"

namespace core {

void WindowOperations::BatchRun() { m_lastRunSaved = RunBatch(Session(), *this); }

void WindowOperations::RestoreRun() { m_lastRunSaved = RunRestore(Session(), *this); }

}  // namespace core
