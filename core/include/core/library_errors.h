// Texts of the imaging library's error codes and the message box that shows them.
#pragma once

#include "core/image_session.h"

#include <string>

namespace core {

// The text of a library error code; "No error" for 0 and unknown codes.
std::string LibraryErrorText(int code);

// Shows LibraryErrorText(ImgGetLastError()) in a message box with an OK button and the
// session's application title ("Trimora") as caption.
void ShowLibraryError(const ImageSession& session);

// A message box with the session's title and an OK button.
void ShowSessionMessage(const ImageSession& session, const std::string& text);

}  // namespace core
