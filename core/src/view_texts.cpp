#include "core/view_texts.h"

#include <cstdio>

namespace core {

std::string OriginalInfoText(const ImageSession& s) {
    char text[96];
    std::snprintf(text, sizeof text, "Original Image: %d x %d", static_cast<int>(s.m_nSrcWidth),
                  static_cast<int>(s.m_nSrcHeight));
    return text;
}

std::string OutputInfoText(const ImageSession& s) {
    const bool quarterTurn = s.m_nRotation == 0 || s.m_nRotation == 2;
    const int first = static_cast<int>(quarterTurn ? s.m_nOutHeight : s.m_nOutWidth);
    const int second = static_cast<int>(quarterTurn ? s.m_nOutWidth : s.m_nOutHeight);
    char text[128];
    if (s.m_nDisplayRatio <= 1)
        std::snprintf(text, sizeof text, "Output Image: %d x %d", first, second);
    else
        std::snprintf(text, sizeof text, "Output Image: %d x %d - Displayed at 1:%d", first, second,
                      static_cast<int>(s.m_nDisplayRatio));
    return text;
}

}  // namespace core
