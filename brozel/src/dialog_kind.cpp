/*
 * Both public functions reduce the kind argument with LowWord first, so its upper half never
 * matters: 0x00010002 counts as 2 and gives SaveFile.
 */
#include "brozel/dialog_kind.h"

namespace brozel {
namespace {
// A negative kind is reduced too: -1 becomes 0xFFFF, which selects no dialog.
std::uint16_t LowWord(std::int32_t kind) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(kind) & 0xFFFFu);
}
}  // namespace

std::optional<DialogKind> DialogKindFromArgument(std::int32_t kind) {
    switch (LowWord(kind)) {
        case 1: return DialogKind::OpenFile;
        case 2: return DialogKind::SaveFile;
        case 3: return DialogKind::OpenFiles;
        case 4: return DialogKind::ChooseFolder;
        default: return std::nullopt;
    }
}

std::string FileNameOfKindWithoutDialog(std::int32_t kind) {
    return LowWord(kind) == 5 ? "tmpfile" : "";
}

}  // namespace brozel
