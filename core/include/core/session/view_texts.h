// The texts of the two size labels.
#pragma once

#include "core/session/image_session.h"

#include <string>

namespace core {

// "Original Image: %d x %d" with the source size.
std::string OriginalInfoText(const ImageSession& session);

// "Output Image: %d x %d", or "Output Image: %d x %d - Displayed at 1:%d" when n > 1; the
// output size, height first after a quarter turn.
std::string OutputInfoText(const ImageSession& session);
// The square output's label: "Output Image: N x N", with " - Displayed at 1:n" in standalone
// mode when n > 1; a quarter turn changes nothing.
std::string SquareOutputInfoText(const ImageSession& session);

}  // namespace core
