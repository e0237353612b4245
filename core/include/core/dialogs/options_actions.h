// What the main window does after the Options dialog closed with OK and its resize settings
// (output size, Scale or Crop, pixel averaging) were touched. Like the actions of
// session_actions.h it changes the session and returns what to repaint.
#pragma once

#include "core/session/session_actions.h"

namespace core {

// The refit to the output size the dialog wrote (WriteOptions). The size slider reaches the
// source's extent along the output's longer side and stands at N. In Scale mode the whole picture
// is shown (zoom 100, the frame centred) and the output keeps the source's proportions. In Crop
// mode the output takes exactly the entered width and height, the zoom goes to the mark where one
// output pixel is one source pixel, and the frame keeps its centre. Then the full update.
ViewUpdate RefitAfterOptions(ImageSession& session);

}  // namespace core
