/*
 * Turns the session's crop, rotation, zoom, size and blur position into one line of switches, and
 * writes such a line to a file.
 */
#include "core/runs/state_line.h"

#include "imaging_library.h"

#include <cstdio>

namespace core {

std::string FormatStateLine(const ImageSession& s) {
    // Eight integers of at most 11 characters and the switches fit well within 180 characters.
    char line[180];
    // The crop goes out as left, right, top, bottom, not in the usual rectangle order.
    std::snprintf(line, sizeof line, "-r %d %d %d %d -f %d -z %d -s %d -u %d",
                  s.geometry.m_rcCrop.left, s.geometry.m_rcCrop.right, s.geometry.m_rcCrop.top,
                  s.geometry.m_rcCrop.bottom, s.adjustments.m_nRotation, s.geometry.m_nZoom,
                  static_cast<int>(s.geometry.m_nOutputSize), s.adjustments.m_nBlurPos);
    return line;
}

// Returns false when the library reports that the write failed.
bool WriteStateFile(const std::string& path, const std::string& line) {
    const std::string text = line + "\n";
    return ImgWriteFile(path.c_str(), text.data(), text.size()) != 0;
}

}  // namespace core
