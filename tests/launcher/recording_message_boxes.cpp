/*
 * Takes the place of the message box presenter while it lives, notes each box as one line of text
 * and answers Ok at once, then puts back the environment variable it removed.
 */
#include "recording_message_boxes.h"

#include <cstdlib>

namespace launcher_test {

RecordingMessageBoxes::RecordingMessageBoxes() {
    if (const char* value = std::getenv("KELVANE_NONINTERACTIVE")) {
        m_hadNonInteractive = true;
        // Copied before unsetenv, as getenv's pointer may not survive a change to the environment.
        m_savedNonInteractive = value;
    }
    ::unsetenv("KELVANE_NONINTERACTIVE");
    platform::SetMessageBoxPresenter(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    platform::SetMessageBoxPresenter(nullptr);
    if (m_hadNonInteractive) ::setenv("KELVANE_NONINTERACTIVE", m_savedNonInteractive.c_str(), 1);
}

platform::MessageAnswer RecordingMessageBoxes::Show(const platform::MessageBoxRequest& request) {
    shown.push_back(request.caption + ": " + request.text);
    if (request.icon != platform::MessageIcon::Warning ||
        request.buttons != platform::MessageButtons::Ok || request.owner != 0)
        allWarningsWithOk = false;
    return platform::MessageAnswer::Ok;
}

}  // namespace launcher_test
