/*
 * Builds the texts that give the picture sizes for the view.
 */
#include "core/session/view_texts.h"

#include <cstdio>

namespace core {
namespace {

std::string OutputText(unsigned width, unsigned height, unsigned ratio) {
    char text[128];
    // A ratio of 0 or 1 means no reduction to mention, so the display part is left out.
    if (ratio <= 1)
        std::snprintf(text, sizeof text, "Output Image: %d x %d", static_cast<int>(width),
                      static_cast<int>(height));
    else
        std::snprintf(text, sizeof text, "Output Image: %d x %d - Displayed at 1:%d",
                      static_cast<int>(width), static_cast<int>(height), static_cast<int>(ratio));
    return text;
}

}  // namespace

std::string OriginalInfoText(const ImageSession& s) {
    char text[96];
    std::snprintf(text, sizeof text, "Original Image: %d x %d",
                  static_cast<int>(s.source.m_nSrcWidth), static_cast<int>(s.source.m_nSrcHeight));
    return text;
}

// After a quarter turn the sides are swapped: an 800 x 600 output is shown as 600 x 800.
std::string OutputInfoText(const ImageSession& s) {
    const bool quarterTurn = s.IsQuarterTurned();
    return OutputText(quarterTurn ? s.geometry.m_nOutHeight : s.geometry.m_nOutWidth,
                      quarterTurn ? s.geometry.m_nOutWidth : s.geometry.m_nOutHeight,
                      s.geometry.m_nDisplayRatio);
}

// Needs no swap for rotation, as both sides are equal. Outside standalone mode the ratio is passed
// as 1, so the text never mentions it.
std::string SquareOutputInfoText(const ImageSession& s) {
    return OutputText(s.geometry.m_nOutputSize, s.geometry.m_nOutputSize,
                      s.mode.m_bStandalone ? s.geometry.m_nDisplayRatio : 1);
}

}  // namespace core
