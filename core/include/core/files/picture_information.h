// Whether saved files carry the source's picture information, where no stored setting says.
#pragma once

namespace core {

// The environment variable that turns picture information off for runs without stored
// settings: Tessaly's, and Trimora's unattended ones.
inline constexpr const char* kKeepPictureInformationVariable = "KELVANE_KEEP_PICTURE_INFORMATION";

// False when KELVANE_KEEP_PICTURE_INFORMATION is "0"; true otherwise (unset, or anything else).
bool KeepPictureInformationFromEnvironment();

}  // namespace core
