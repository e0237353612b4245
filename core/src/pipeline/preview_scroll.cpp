/*
 * Does the arithmetic of a preview window without keeping state: placement, scroll ranges, the
 * position after a scroll request and the drawing offset. PreviewScrollPosition clamps to a
 * range's maximum, and PreviewDrawOffset turns a position into a coordinate.
 */
#include "core/pipeline/preview_scroll.h"

#include <algorithm>

namespace core {
namespace {

// Extra room around the image beside its scroll bar, and the margin kept from the screen's edge.
constexpr int kFrameAllowance = 19;
constexpr int kScreenMargin = 21;

// With a full extent of 1080, an image of 400 and a bar of 17 give 436; an image of 2000 is capped
// at 1059.
int FittedExtent(int image, int scrollBar, int full) {
    const int wanted = image + scrollBar + kFrameAllowance;
    return wanted < full - kScreenMargin ? wanted : full - kScreenMargin;
}

}  // namespace

PreviewPlacement PreviewWindowPlacement(const PreviewScreen& screen, int imageWidth,
                                        int imageHeight) {
    PreviewPlacement p;
    p.width = FittedExtent(imageWidth, screen.vScrollWidth, screen.fullWidth);
    p.height = FittedExtent(imageHeight, screen.hScrollHeight, screen.fullHeight);
    p.x = (screen.fullWidth - p.width) / 2;
    p.y = (screen.fullHeight - p.height) / 2;
    return p;
}

PreviewScrollRanges ComputePreviewScrollRanges(const PreviewScreen& screen, int clientWidth,
                                               int clientHeight, bool hBarShown, bool vBarShown,
                                               int imageWidth, int imageHeight) {
    // A shown bar has shrunk the client area, so its room less one pixel is added back. With
    // 17-pixel bars hidden, a 300 x 200 client and a 500 x 150 image give 0 and 216.
    const int cw = clientWidth + (vBarShown ? screen.vScrollWidth - 1 : 0);
    const int ch = clientHeight + (hBarShown ? screen.hScrollHeight - 1 : 0);
    if (cw >= imageWidth && imageHeight <= ch) return {};
    // A range below 0 (the image fits along that axis even beside the other bar) hides the bar.
    return {std::max(0, screen.hScrollHeight + imageHeight - ch - 1),
            std::max(0, screen.vScrollWidth + imageWidth - cw - 1)};
}

int PreviewLineStep(int clientExtent) { return std::max(1, clientExtent / 4); }

int PreviewScrollPosition(PreviewScroll request, int clientExtent, int position, int maximum,
                          int thumb) {
    int delta = 0;
    switch (request) {
        case PreviewScroll::LineUp: delta = -PreviewLineStep(clientExtent); break;
        case PreviewScroll::LineDown: delta = PreviewLineStep(clientExtent); break;
        case PreviewScroll::PageUp: delta = -clientExtent; break;
        case PreviewScroll::PageDown: delta = clientExtent; break;
        case PreviewScroll::ThumbPosition: delta = thumb - position; break;
        case PreviewScroll::Other: break;
    }
    if (delta == 0) return position;
    // A negative maximum counts as 0, since std::clamp needs ordered bounds. Client 200, position
    // 30 and LineUp give 30 - 50, clamped to 0.
    return std::clamp(position + delta, 0, std::max(0, maximum));
}

int PreviewDrawOffset(int clientExtent, int imageExtent, int position) {
    return imageExtent < clientExtent ? (clientExtent - imageExtent) / 2 : -position;
}

}  // namespace core
