// Records the message boxes shown while it is installed ("caption: text" per box).
#pragma once

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace launcher_test {

class RecordingMessageBoxes final : public platform::MessageBoxPresenter {
public:
    // Installs itself and leaves non-interactive mode for its lifetime, so every box reaches it.
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;

    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override;

    std::vector<std::string> shown;
    bool allWarningsWithOk = true;

private:
    std::string m_savedNonInteractive;
    bool m_hadNonInteractive = false;
};

}  // namespace launcher_test
