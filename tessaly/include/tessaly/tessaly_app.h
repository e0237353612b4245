// CTessalyApp: Tessaly's start-up. Parses the command line in Tessaly's dialect, then either runs
// the main window (modes 0 and 1) or squares or restores one image without any window (modes 3
// and 4), and gives the process exit code. Tessaly keeps no settings: nothing is read or written
// before or after.
#pragma once

#include "core/runs/program_start.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"

#include <functional>
#include <string>

namespace tessaly {

// Every JPEG Tessaly writes has this quality and is not progressive.
inline constexpr int kJpegQuality = core::kTessaly.jpegQuality;

// What start-up needs from the outside world; replaced in tests.
struct AppServices {
    // Runs the main window as a modal dialog; 0 when it was closed with OK, 1 otherwise.
    std::function<int(core::MainWindowRequest&)> runMainWindow;
};

// The services of the real program.
AppServices ProgramServices();

class CTessalyApp {
public:
    explicit CTessalyApp(AppServices services);

    // Runs the whole start-up for `commandLine` (the text after the program name) and returns the
    // exit code. argc and argv are handed to the main window.
    int InitInstance(const std::string& commandLine, int argc = 0, char** argv = nullptr);
    // The same for a command line already parsed (the program's arguments as words).
    int InitInstance(const core::ParsedCommandLine& parsed, int argc = 0, char** argv = nullptr);

    const core::ImageSession& Session() const { return m_session; }
    int StartMode() const { return m_mode; }

private:
    AppServices m_services;
    core::ImageSession m_session;
    core::StartOptions m_options;
    int m_mode = core::kStartEmpty;
};

}  // namespace tessaly
