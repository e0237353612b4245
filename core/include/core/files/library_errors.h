// Texts of the imaging library's error codes.
#pragma once

#include <string>

namespace core {

// The text of a library error code; "No error" for 0 and unknown codes.
std::string LibraryErrorText(int code);

}  // namespace core
