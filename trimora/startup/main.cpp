// Trimora's entry point: the exit code of the start-up is the process exit code.
#include "core/start_options.h"
#include "trimora_app.h"
#include "window_module.h"

int main(int argc, char** argv) {
    const std::string commandLine = core::JoinArguments(argc, argv);
    trimora::CTrimoraApp app(trimora::LoadedWindowServices());
    return app.InitInstance(commandLine, argc, argv);
}
