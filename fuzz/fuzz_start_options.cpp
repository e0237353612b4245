// libFuzzer target: the command line. The input is the text after the program name; the same
// bytes split at NUL are also parsed as the program's arguments, and read as a number through
// ReadDecimal.
#include "core/runs/start_options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    core::ParseStartOptions(text);
    core::ReadDecimal(text);

    std::vector<std::string> arguments(1, "trimora");
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\0') {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    core::ParseStartArguments(static_cast<int>(argv.size()), argv.data());
    return 0;
}
