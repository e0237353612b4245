/*
 * Turns the image library's error codes into text and shows messages in a box with an OK button,
 * titled with the session's application title.
 */
#include "core/library_errors.h"

#include "platform/message_box.h"

namespace core {

std::string LibraryErrorText(int code) { return ImgErrorText(code); }

void ShowLibraryError(const ImageSession& session) {
    ShowSessionMessage(session, LibraryErrorText(ImgGetLastError()));
}

void ShowSessionMessage(const ImageSession& session, const std::string& text) {
    platform::ShowMessageBox(session.applicationTitle, text, platform::MessageButtons::Ok);
}

}  // namespace core
