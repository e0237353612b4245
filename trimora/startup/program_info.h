// The answers to `trimora --help` and `trimora --version`, given before any start-up.
#pragma once

#include <cstdio>
#include <optional>

namespace trimora {

// When the only argument is "--help", "-h" or "-?", prints the usage to `out`; when it is
// "--version", prints the program's name and version. Returns the exit code (0) then, and
// nothing for every other command line, which start-up parses as always. With more arguments
// "-h" stays the owner-window switch.
std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out);

}  // namespace trimora
