// Helpers shared by the two loads (a file and the built-in picture).
#pragma once

#include "core/session/image_session.h"

namespace core::detail {

// Frees the source, the original view and the picture information that came with the source,
// and zeroes the sizes that describe them.
void ClearSource(ImageSession& session);

}  // namespace core::detail
