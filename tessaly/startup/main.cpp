// Tessaly's entry point: the exit code of the start-up is the process exit code.
#include "core/runs/program_start.h"
#include "core/runs/start_options.h"
#include "startup/program_info.h"
#include "startup/window_module.h"
#include "tessaly/tessaly_app.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (const auto answered =
            core::AnswerInformationRequest(argc, argv, stdout, tessaly::TessalyInfo()))
        return *answered;
    tessaly::CTessalyApp app(tessaly::LoadedWindowServices());
    return app.InitInstance(core::ParseStartArguments(argc, argv, core::kTessalyCommandLine), argc,
                            argv);
}
