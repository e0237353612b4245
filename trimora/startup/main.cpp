// Trimora's entry point: the exit code of the start-up is the process exit code.
#include "core/runs/start_options.h"
#include "startup/program_info.h"
#include "startup/window_module.h"
#include "trimora/trimora_app.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (const auto answered = trimora::AnswerInformationRequest(argc, argv, stdout))
        return *answered;
    trimora::CTrimoraApp app(trimora::LoadedWindowServices());
    return app.InitInstance(core::ParseStartArguments(argc, argv, core::kTrimoraCommandLine), argc,
                            argv);
}
