// What the geometry rules read besides the geometry itself: the source's size, how the session
// runs and what the user is doing. The rules (geometry.h, square_geometry.h) are pure functions
// of a GeometryInput and an Geometry value.
#pragma once

#include "core/session/image_session.h"

namespace core {

struct GeometryInput {
    unsigned width = 0;   // W
    unsigned height = 0;  // H
    bool standalone = true;
    bool batch = false;
    bool tracking = false;       // the user is changing zoom or size
    bool quarterTurned = false;  // the output is turned by 90 or 270 degrees
    Size viewArea{299, 298};     // the original view's picture area
};

// The input as the session stands.
GeometryInput GeometryInputOf(const ImageSession& session);

}  // namespace core
