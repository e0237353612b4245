// Message boxes behind one small interface. Programs with windows install a presenter that shows
// real boxes; without one, or in non-interactive mode, a box prints "caption: text" as one line
// to standard error and answers as if its first button (OK or Yes) had been pressed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    uintptr_t owner = 0;  // native id of the owner window, 0 for none
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual MessageAnswer Show(const MessageBoxRequest& request) = 0;
};

// True when KELVANE_NONINTERACTIVE is set to 1: boxes are printed, never shown.
bool IsNonInteractive();

// Installs the presenter used by ShowMessageBox (null restores printing). Not owned.
void SetMessageBoxPresenter(MessageBoxPresenter* presenter);

MessageAnswer ShowMessageBox(const MessageBoxRequest& request);
MessageAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                             MessageButtons buttons = MessageButtons::Ok,
                             MessageIcon icon = MessageIcon::None);

// Prints the box as one line to standard error and returns the first button's answer.
MessageAnswer PrintMessageBox(const MessageBoxRequest& request);

}  // namespace platform
