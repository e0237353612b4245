/*
 * Shows an error to the user as one message box per failure; an error without failures shows none.
 */
#include "core/errors/error_report.h"

#include "core/errors/error_texts.h"
#include "platform/message_box.h"

namespace core {

void ReportError(const std::string& caption, const Error& error) {
    for (const std::string& text : ErrorTexts(error))
        platform::ShowMessageBox(caption, text, platform::MessageButtons::Ok);
}

}  // namespace core
