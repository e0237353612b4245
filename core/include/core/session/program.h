// What sets one program of the suite apart in a session: its name, the shape of its output, the
// values a session starts from and how its window answers a few changes. Plain data: the session
// actions read it where the programs differ.
#pragma once

namespace core {

enum class OutputLayout {
    Fitted,  // N on the long side, in the picture's (or the Options') proportions
    Square,  // always N x N, the picture placed inside and padded with the matte colour
};

struct Program {
    const char* title;    // caption of every message box of the session
    OutputLayout layout;  // the geometry of the output
    int startZoom;        // the zoom position a session starts at
    int jpegQuality;      // the JPEG quality a session starts with
    // The status word while a load makes the original view's picture.
    const char* originalViewStatus;
    // The output view always shows the output as the session stands: a change only marks it out
    // of date and the action renders it once, when it is over, and a load in hosted mode shows
    // the new picture's output too. Else each step that asks for a render makes one at once, and
    // a hosted window's output view stays empty until the first change that renders it.
    bool outputViewAlwaysCurrent;
    // A quarter turn recomputes the crop and runs the full update (else it only repaints).
    bool rotationRecomputesGeometry;
    // The zoom slider's end of scroll runs the full update in standalone mode.
    bool zoomEndUpdatesOutputSize;
    // A picture loaded by the window starts with no rotation and neutral adjustments (else they
    // carry over from the last picture).
    bool loadResetsAdjustments;
    // The program has the "Use Pixel Averaging Method" setting (m_bDecimate); without it every
    // whole-picture reduction uses the plain resize.
    bool hasPixelAveraging;
    // The Save dialog opens on the last type and folder saved (else on JPEG, and a save changes
    // neither).
    bool saveDialogRemembers;
};

inline constexpr Program kTrimora{.title = "Trimora",
                                  .layout = OutputLayout::Fitted,
                                  .startZoom = 100,
                                  .jpegQuality = 85,
                                  .originalViewStatus = "Retrieving",
                                  .outputViewAlwaysCurrent = false,
                                  .rotationRecomputesGeometry = true,
                                  .zoomEndUpdatesOutputSize = false,
                                  .loadResetsAdjustments = true,
                                  .hasPixelAveraging = true,
                                  .saveDialogRemembers = true};
inline constexpr Program kTessaly{.title = "Tessaly",
                                  .layout = OutputLayout::Square,
                                  .startZoom = 80,
                                  .jpegQuality = 75,
                                  .originalViewStatus = "Loading",
                                  .outputViewAlwaysCurrent = true,
                                  .rotationRecomputesGeometry = false,
                                  .zoomEndUpdatesOutputSize = true,
                                  .loadResetsAdjustments = false,
                                  .hasPixelAveraging = false,
                                  .saveDialogRemembers = false};

}  // namespace core
