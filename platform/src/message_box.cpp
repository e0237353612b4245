/*
 * Routes message requests to the registered presenter, or to standard error when there is none or
 * the run is non-interactive. The printed form returns an answer at once, so callers go on as if a
 * user had agreed.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
// Not owned: the presenter must stay alive while it is registered.
MessageBoxPresenter* g_presenter = nullptr;

std::string OneLine(const std::string& text) {
    std::string line = text;
    // Each line break character becomes one blank, so "a\r\nb" keeps its length and has two
    // blanks.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}
}  // namespace

bool IsNonInteractive() {
    const char* value = std::getenv("KELVANE_NONINTERACTIVE");
    // Only the exact value "1" counts; "true" or "01" leaves the run interactive.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void SetMessageBoxPresenter(MessageBoxPresenter* presenter) { g_presenter = presenter; }

MessageAnswer PrintMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", OneLine(request.caption).c_str(),
                 OneLine(request.text).c_str());
    std::fflush(stderr);
    switch (request.buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        default: return MessageAnswer::Ok;
    }
}

MessageAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (g_presenter == nullptr || IsNonInteractive()) return PrintMessageBox(request);
    return g_presenter->Show(request);
}

MessageAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                             MessageButtons buttons, MessageIcon icon) {
    return ShowMessageBox(MessageBoxRequest{caption, text, buttons, icon, 0});
}

}  // namespace platform
