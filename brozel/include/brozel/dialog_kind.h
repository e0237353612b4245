// The dialog kinds selected by the low 16 bits of showDialog's kind argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brozel {

enum class DialogKind { OpenFile = 1, SaveFile = 2, OpenFiles = 3, ChooseFolder = 4 };

// The kind to show, or nothing for the kinds that show no dialog.
std::optional<DialogKind> DialogKindFromArgument(std::int32_t kind);

// What a kind that shows no dialog returns: "tmpfile" for kind 5, an empty string otherwise.
std::string FileNameOfKindWithoutDialog(std::int32_t kind);

}  // namespace brozel
