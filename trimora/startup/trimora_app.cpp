#include "trimora/trimora_app.h"

#include "core/runs/many_pictures_command.h"
#include "core/runs/start_options.h"
#include "core/runs/unattended_runs.h"
#include "trimora/trimora_settings.h"

#include <cstdio>
#include <string>

namespace trimora {

// Runs that read no stored settings follow the environment; the stored setting wins.
CTrimoraApp::CTrimoraApp(AppServices services)
    : m_services(std::move(services)), m_session(core::NewSession(core::kTrimora)) {}

int CTrimoraApp::InitInstance(const std::string& commandLine, int argc, char** argv) {
    return InitInstance(core::ParseStartOptions(commandLine), argc, argv);
}

int CTrimoraApp::InitInstance(const core::ParsedCommandLine& parsed, int argc, char** argv) {
    if (const std::string error = core::StartOptionsError(parsed.options); !error.empty()) {
        std::fprintf(stderr, "trimora: %s\n", error.c_str());
        return 1;
    }
    m_options = parsed.options;
    m_mode = parsed.mode;

    // The stored settings belong to interactive runs that no calling program owns: an empty
    // line, or mode 1 without /H. Their Progressive and Quality then win over /X and /Q.
    const bool readSettings = m_mode == core::kStartEmpty ||
                              (m_mode == core::kStartInteractive && !m_options.ownerWindowGiven);
    if (readSettings && m_services.openStoredSettings) {
        if (auto store = m_services.openStoredSettings()) {
            const std::string folder = m_services.defaultFolder ? m_services.defaultFolder() : "";
            ReadStoredSettings(m_session, *store, folder);
            m_options.progressive = m_session.options.m_bProgressive;
            m_options.quality = m_session.options.m_nQuality;
            m_settingsRead = true;
        }
    }

    if (m_mode == core::kStartBatch || m_mode == core::kStartRestore) return RunUnattended();
    if (m_mode == core::kStartInteractive) core::ApplyStartOptions(m_session, m_options);
    return RunWindow(argc, argv);
}

int CTrimoraApp::RunUnattended() {
    // No window, no settings read or written.
    if (core::WritesManyPictures(m_options, m_mode))
        return core::RunManyPictures(*m_session.program, m_options, m_mode);
    return core::RunUnattended(m_session, m_options, m_mode);
}

int CTrimoraApp::RunWindow(int argc, char** argv) {
    MainWindowRequest request{m_session, m_options, m_mode, argc, argv};
    request.openSettings =
        m_settingsRead ? m_services.openStoredSettings : m_services.openProfileSettings;
    const int exitCode = m_services.runMainWindow ? m_services.runMainWindow(request) : 1;
    // A window that never opened changed nothing worth storing.
    if (request.windowOpened) WriteSettingsBack();
    return exitCode;
}

void CTrimoraApp::WriteSettingsBack() {
    // Settings read from the store go back there; a session started with /H writes its values
    // to the separate profile file so that the stored settings stay untouched.
    auto& open = m_settingsRead ? m_services.openStoredSettings : m_services.openProfileSettings;
    if (!open) return;
    if (auto store = open()) WriteStoredSettings(m_session, *store);
}

}  // namespace trimora
