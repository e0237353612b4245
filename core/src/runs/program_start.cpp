/*
 * Answers a lone help or version word on `out` and returns exit code 0. Anything else, even such a
 * word beside further arguments, gives nullopt and prints nothing.
 */
#include "core/runs/program_start.h"

#include <string_view>

namespace core {

std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out,
                                            const ProgramInfo& info) {
    if (argc != 2 || argv[1] == nullptr) return std::nullopt;
    const std::string_view word = argv[1];
    if (word == "--help" || word == "-h" || word == "-?") {
        std::fputs(info.usage, out);
        return 0;
    }
    if (word == "--version") {
        std::fprintf(out, "%s %s\n", info.name, info.version);
        return 0;
    }
    return std::nullopt;
}

}  // namespace core
