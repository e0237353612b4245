// showDialog as C++: the whole call behind the JNI export, from the checked arguments to the
// returned string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "brozel/dialog_errors.h"
#include "brozel/interface_limits.h"

namespace brozel {

// Shows the dialog the arguments ask for and returns its result, or nothing when the user
// cancelled or the call failed (failures show their message, captioned "Kelvane", first).
// Kinds without a dialog return at once. An argument that does not fit its buffer refuses the
// call before any dialog: a path with the message for FNERR_INVALIDFILENAME, the other three
// silently.
std::optional<std::string> ShowDialog(const DialogArguments& arguments);

// Shows the message of a failure, owned by the given native window; nothing for codes without one.
void ReportDialogError(std::uint32_t owner, DialogError error);

// Shows a message captioned "Kelvane" with a single OK button.
void ShowFailureMessage(std::uint32_t owner, std::string_view text);

}  // namespace brozel
