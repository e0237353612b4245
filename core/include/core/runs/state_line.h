// The state line: one line in the command-line syntax that reproduces an output.
#pragma once

#include "core/session/image_session.h"

#include <string>

namespace core {

// "-r %d %d %d %d -f %d -z %d -s %d -u %d" from the crop's left, right, top and bottom,
// m_nRotation, m_nZoom, m_nOutputSize and m_nBlurPos.
std::string FormatStateLine(const ImageSession& session);

// Replaces `path` with the line followed by a line break, through the library's safe writer.
// Returns false, and leaves the file as it was, when it cannot be written; no message is shown.
bool WriteStateFile(const std::string& path, const std::string& line);

}  // namespace core
