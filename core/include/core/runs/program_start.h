// What the programs' start-ups share: the request a start-up hands to its main window, and the
// answers to --help and --version given before any start-up.
#pragma once

#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "platform/settings_store.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace core {

// The session is filled from the command line (and a program's stored settings); the window works
// on it, and the application reads it back after the window closed.
struct MainWindowRequest {
    ImageSession& session;
    const StartOptions& options;  // as parsed; /H gives the owner window
    int mode = kStartEmpty;       // kStartEmpty or kStartInteractive
    int argc = 0;                 // the program's arguments, for the GUI application
    char** argv = nullptr;
    bool windowOpened = false;  // set by the window layer once the window was shown
    // The store the settings go back to after this run, if the program keeps settings; the
    // window's dialogs keep their own values there too (the Tip of the Day's).
    std::function<std::unique_ptr<platform::SettingsStore>()> openSettings = {};
};

struct ProgramInfo {
    const char* name;     // "Trimora"
    const char* usage;    // the --help text
    const char* version;  // the version number
};

// When the only argument is "--help", "-h" or "-?", prints the usage to `out`; when it is
// "--version", prints the program's name and version. Returns the exit code (0) then, and
// nothing for every other command line, which start-up parses as always. With more arguments
// "-h" stays the owner-window switch.
std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out,
                                            const ProgramInfo& info);

}  // namespace core
