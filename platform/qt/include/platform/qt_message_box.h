// Shows message boxes with QMessageBox while a QApplication and a display exist; otherwise the
// box is printed to standard error (see message_box.h).
#pragma once

#include "platform/message_box.h"

namespace platform {

class QtMessageBoxPresenter final : public MessageBoxPresenter {
public:
    MessageAnswer Show(const MessageBoxRequest& request) override;
};

// Installs one process-wide QtMessageBoxPresenter.
void InstallQtMessageBoxes();

}  // namespace platform
