/*
 * Turns a command line into one run, whose result is the exit code: many pictures, one picture
 * without a window, or the main window.
 */
#include "tessaly/tessaly_app.h"

#include "core/runs/many_pictures_command.h"
#include "core/runs/start_options.h"
#include "core/runs/unattended_runs.h"

#include <cstdio>
#include <string>

namespace tessaly {

// Tessaly has no stored settings: the environment alone decides what saved files keep.
CTessalyApp::CTessalyApp(AppServices services)
    : m_services(std::move(services)), m_session(core::NewSession(core::kTessaly)) {}

int CTessalyApp::InitInstance(const std::string& commandLine, int argc, char** argv) {
    return InitInstance(core::ParseStartOptions(commandLine, core::kTessalyCommandLine), argc,
                        argv);
}

int CTessalyApp::InitInstance(const core::ParsedCommandLine& parsed, int argc, char** argv) {
    // Rejected options end the start-up before m_options and m_mode are set.
    if (const std::string error = core::StartOptionsError(parsed.options); !error.empty()) {
        std::fprintf(stderr, "tessaly: %s\n", error.c_str());
        return 1;
    }
    m_options = parsed.options;
    m_mode = parsed.mode;

    // Asked before the single-image test, because a run into a folder also comes from /B or /R and
    // would otherwise be handled as one image.
    if (core::WritesManyPictures(m_options, m_mode))
        return core::RunManyPictures(*m_session.program, m_options, m_mode);
    if (m_mode == core::kStartBatch || m_mode == core::kStartRestore)
        return core::RunUnattended(m_session, m_options, m_mode);
    if (m_mode == core::kStartInteractive) core::ApplyStartOptions(m_session, m_options);
    core::MainWindowRequest request{m_session, m_options, m_mode, argc, argv};
    // Calling an empty std::function throws, so a missing window service gives exit code 1
    // instead.
    return m_services.runMainWindow ? m_services.runMainWindow(request) : 1;
}

}  // namespace tessaly
