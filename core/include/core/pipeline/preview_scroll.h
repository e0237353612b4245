// The Preview window's arithmetic: its size and place on the screen, the ranges of its scroll
// bars, where a scroll moves a bar and where the picture is drawn. Plain numbers in pixels; the
// window supplies the screen's metrics and its client size.
#pragma once

namespace core {

// What the Preview window is sized against.
struct PreviewScreen {
    int fullWidth = 0;  // the client area of a full-screen window
    int fullHeight = 0;
    int vScrollWidth = 0;   // a vertical scroll bar's width
    int hScrollHeight = 0;  // a horizontal scroll bar's height
};

struct PreviewPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PreviewPlacement&, const PreviewPlacement&) = default;
};

// The window for an image of `imageWidth` x `imageHeight`: the image plus a scroll bar and 19
// pixels in each direction, but never more than the full-screen size less 21; centred on the
// full-screen area.
PreviewPlacement PreviewWindowPlacement(const PreviewScreen& screen, int imageWidth,
                                        int imageHeight);

// The scroll bars' ranges, each 0..maximum (0..0 hides the bar).
struct PreviewScrollRanges {
    int vertical = 0;
    int horizontal = 0;
    friend bool operator==(const PreviewScrollRanges&, const PreviewScrollRanges&) = default;
};

// The ranges for the client area `clientWidth` x `clientHeight` as it stands, with the bars it
// shows: the client is first taken as if no bar were shown, and an image larger than it in
// either direction scrolls in both, each range leaving room for the other bar.
PreviewScrollRanges ComputePreviewScrollRanges(const PreviewScreen& screen, int clientWidth,
                                               int clientHeight, bool hBarShown, bool vBarShown,
                                               int imageWidth, int imageHeight);

// A request to one scroll bar.
enum class PreviewScroll { LineUp, LineDown, PageUp, PageDown, ThumbPosition, Other };

// A line is a quarter of the client's extent along the bar, at least one pixel.
int PreviewLineStep(int clientExtent);

// The bar's new position after `request`: a line or a page (the client's extent along the bar)
// back or forward, or the thumb's position `thumb`; kept within 0..maximum. Any other request
// leaves the position as it is.
int PreviewScrollPosition(PreviewScroll request, int clientExtent, int position, int maximum,
                          int thumb = 0);

// Where the image's first column (row) lands in the client area along one axis: centred when
// the image is smaller than the client, else moved back by the scroll position.
int PreviewDrawOffset(int clientExtent, int imageExtent, int position);

}  // namespace core
