// CTrimoraApp: Trimora's start-up. Parses the command line, reads the stored settings when the
// run is interactive, then either runs the main window (modes 0 and 1) or loads, renders and
// saves one image without any window (modes 3 and 4), and gives the process exit code.
#pragma once

#include "core/runs/program_start.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "platform/settings_store.h"

#include <functional>
#include <memory>
#include <string>

namespace trimora {

// What the main window receives from start-up (the session is the window's; the application
// writes the settings back from it after the window closed).
using MainWindowRequest = core::MainWindowRequest;

// Runs the main window as a modal dialog; returns 0 when it was closed with OK and 1 otherwise.
// Defined by the window layer (trimora/main_window_runner.cpp); a build without it links a
// stand-in that says so and returns 1.
int RunMainWindow(MainWindowRequest& request);

// What start-up needs from the outside world; replaced in tests.
struct AppServices {
    // The stored settings (organisation "Kelvane", application "3DZendrel", group "Trimora").
    std::function<std::unique_ptr<platform::SettingsStore>()> openStoredSettings;
    // The separate profile file used by a session started with /H.
    std::function<std::unique_ptr<platform::SettingsStore>()> openProfileSettings;
    std::function<int(MainWindowRequest&)> runMainWindow;
    // Default of InputDir and OutputDir (the desktop folder, with its trailing separator).
    std::function<std::string()> defaultFolder;
};

// The services of the real program: QSettings, the desktop folder and RunMainWindow.
AppServices ProgramServices();

class CTrimoraApp {
public:
    explicit CTrimoraApp(AppServices services);

    // Runs the whole start-up for `commandLine` (the text after the program name) and returns the
    // exit code. argc and argv are handed to the main window.
    int InitInstance(const std::string& commandLine, int argc = 0, char** argv = nullptr);
    // The same for a command line already parsed (the program's arguments as words).
    int InitInstance(const core::ParsedCommandLine& parsed, int argc = 0, char** argv = nullptr);

    const core::ImageSession& Session() const { return m_session; }
    int StartMode() const { return m_mode; }
    bool SettingsWereRead() const { return m_settingsRead; }

private:
    int RunUnattended();
    int RunWindow(int argc, char** argv);
    void WriteSettingsBack();

    AppServices m_services;
    core::ImageSession m_session;
    core::StartOptions m_options;
    int m_mode = core::kStartEmpty;
    bool m_settingsRead = false;
};

}  // namespace trimora
