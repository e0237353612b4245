/*
 * Formats the size captions for the original and output pictures, with the two output variants
 * sharing one formatter that adds the display ratio.
 */
#include "core/view_texts.h"

#include <cstdio>

namespace core {
namespace {

std::string OutputText(unsigned width, unsigned height, unsigned ratio) {
    char text[128];
    // Ratios 0 and 1 both leave out the suffix.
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
    std::snprintf(text, sizeof text, "Original Image: %d x %d", static_cast<int>(s.m_nSrcWidth),
                  static_cast<int>(s.m_nSrcHeight));
    return text;
}

std::string OutputInfoText(const ImageSession& s) {
    const bool quarterTurn = s.IsQuarterTurned();
    // A quarter turn swaps the sides, so an unturned 640 x 480 output reads "480 x 640".
    return OutputText(quarterTurn ? s.m_nOutHeight : s.m_nOutWidth,
                      quarterTurn ? s.m_nOutWidth : s.m_nOutHeight, s.m_nDisplayRatio);
}

std::string SquareOutputInfoText(const ImageSession& s) {
    // Passing 1 suppresses the ratio suffix when the session is not standalone.
    return OutputText(s.m_nOutputSize, s.m_nOutputSize, s.m_bStandalone ? s.m_nDisplayRatio : 1);
}

}  // namespace core
