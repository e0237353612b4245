// The one reporter of errors: each failure of an error in a message box of its own.
#pragma once

#include "core/errors/error.h"

#include <string>

namespace core {

// Shows each text of `error` (ErrorTexts) in a message box with an OK button and `caption` (the
// program's title). Message boxes print "caption: text" to standard error when the run is not
// interactive.
void ReportError(const std::string& caption, const Error& error);

}  // namespace core
