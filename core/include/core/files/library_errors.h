// Texts of the imaging library's error codes.
#pragma once

#include "core/errors/error.h"

#include <string>

namespace core {

// True when `error` is an operation stopped by its progress sink (StopRequested), not a failure.
bool IsCancelled(const Error& error);

// The text of a library error code; "No error" for 0 and unknown codes.
std::string LibraryErrorText(int code);

}  // namespace core
