// 3DZendrel's application object: its initialisation starts the scene application (main class
// Zendrel) and reports failure, so the program ends without a message loop.
#pragma once

namespace zendrel {

class CZendrelApp {
public:
    // The framework title; caption of the framework's message boxes.
    const char* m_pszAppName;

    CZendrelApp();
    bool InitInstance();
    int ExitInstance();
    // Initialisation, then the exit code: InitInstance always fails, so no message loop runs.
    int Run();
};

}  // namespace zendrel
