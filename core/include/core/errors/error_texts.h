// The message texts of an error: the one place where a failure becomes the words the user reads,
// in a message box or on standard error.
#pragma once

#include "core/errors/error.h"

#include <string>
#include <vector>

namespace core {

// The text of one failure.
std::string FailureText(const Error::Failure& failure);

// The texts of the error's failures, in order: one message box each. Empty for no error.
std::vector<std::string> ErrorTexts(const Error& error);

}  // namespace core
