// A message box presenter for the window tests: every message is answered OK at once and its
// text kept, so that a test can check which messages a step showed (usually none).
#pragma once

#include "platform/message_box.h"

#include <string>
#include <vector>

namespace test_support {

class RecordedMessages final : public platform::MessageBoxPresenter {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return platform::MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

}  // namespace test_support
