#include "zendrel/zendrel_app.h"

#include "launcher/launcher_message_boxes.h"
#include "launcher/start_java_application.h"

namespace zendrel {

CZendrelApp::CZendrelApp() : m_pszAppName(launcher::kZendrelFrameworkTitle) {}

bool CZendrelApp::InitInstance() {
    launcher::StartJavaApplication(launcher::ZendrelProfile());
    return false;
}

// No message loop ran, so there is no quit code to pass on.
int CZendrelApp::ExitInstance() { return 0; }

int CZendrelApp::Run() {
    launcher::InstallLauncherMessageBoxes();
    InitInstance();  // always false: the application never enters a message loop
    return ExitInstance();
}

}  // namespace zendrel
