// One operation per thing a user does to the session. A window turns its events into these
// calls (positions translated into view pixels at its edge), then reflects the session in its
// controls and repaints what the returned ViewUpdate names. The geometric steps are those of the
// program's layout (geometry_steps.h), so every program runs the same actions. Rendering the
// output view stores the new rendition in m_pOutputView and its place in the view in
// m_ptOutputViewAt; a window only draws them. Where the program's output view is always current,
// an action renders it once, when it is over, whatever number of its steps changed the output.
//
// Nothing here shows anything: the first failure and any that follow are returned in
// ViewUpdate::error for the window's reporter.
#pragma once

#include "core/errors/error.h"
#include "core/session/image_session.h"

#include <string>

namespace core {

// Where a slider's notification stands: the thumb is being dragged, another move (a key, a page
// step, the thumb let go), or the end of scroll that closes every move.
enum class ScrollPhase { Tracking, Step, End };

enum class Turn { Right, Left };

// What an action changed beyond the controls' values (which the window reads from the session
// after every action): what to repaint and resize.
struct ViewUpdate {
    bool eraseOriginal = false;     // fill the original view's picture area before painting it
    bool originalView = false;      // repaint the whole original view
    bool sizeOriginalView = false;  // the original view's control follows m_szViewArea
    bool sizeOutputView = false;    // the output view's control follows OutputViewControlSize
    bool title = false;             // the caption follows m_strImageFile
    int outputRenders = 0;          // renditions of m_pOutputView (repaint the view when > 0)
    Error error;                    // what to report, in order

    ViewUpdate& operator+=(const ViewUpdate& later);
};

// ---- Start of a window.
// Standalone or hosted mode from the files, the original view's picture area as the window's
// template sizes it, and the status word of the first load.
void BeginWindowSession(ImageSession& session, Size originalViewArea);
// The window's first picture: m_strImageFile when set (the built-in picture if that fails), else
// the built-in picture; then the output-size rule for it.
ViewUpdate OpenFirstImage(ImageSession& session, const ImgModule& pictures);

// ---- Loads.
// An interactive load (Open, drag and drop): the new source, the resets after a load, and in
// standalone mode the whole picture with the full update. A failed load keeps the previous
// source and view.
ViewUpdate OpenImageFile(ImageSession& session, const std::string& path);
// The built-in picture with its resets, rendered.
ViewUpdate OpenBuiltInPicture(ImageSession& session, const ImgModule& pictures);

// ---- Zoom and output size.
// The zoom slider at `position`: tracking moves only the frame; the end of scroll recomputes
// the crop and renders the output view.
ViewUpdate ChangeZoom(ImageSession& session, int position, ScrollPhase phase);
// The zoom buttons: one step in (towards 0) or out (towards 100), the crop recomputed and the
// output view rendered.
ViewUpdate ZoomIn(ImageSession& session);
ViewUpdate ZoomOut(ImageSession& session);
// The size slider at `position`: N follows at once; the end of scroll recomputes the crop and, in
// standalone mode, runs the full update.
ViewUpdate ChangeOutputSize(ImageSession& session, int position, ScrollPhase phase);
// The full update after a change of output size, rotation or options: the geometry, the output
// view rendered and sized, the original view redrawn.
ViewUpdate UpdateOutputSize(ImageSession& session);
// After the options chose another output size: the size slider's upper end for its shape.
void FitSizeSliderToOutput(ImageSession& session);
// The resets after the window loaded a picture: the program's adjustments (Trimora starts each
// picture unturned and neutral), then N, crop, zoom and centre (the layout's AfterLoad step).
void ResetAfterLoad(ImageSession& session);
// The colour a session started without a command line takes: the platform's button face.
void SetStartColour(ImageSession& session, ImgColorRef colour);
// The status word while the output view is painted: "Displaying".
void NoteDisplaying(ImageSession& session);
// The folder the next Open dialog starts in: that of `file`, the file just chosen.
void RememberInputFolder(ImageSession& session, const std::string& file);
// The window's first set-up of the output size for the installed source: N, the target and the
// size slider (the layout's output-size rule).
void SetUpOutputSize(ImageSession& session);

// ---- Adjustments and rotation.
// The smooth/sharpen and lighten/darken sliders: the values follow at once; the end of scroll
// renders the output view when Auto Update is on.
ViewUpdate AdjustSmoothSharpen(ImageSession& session, int position, ScrollPhase phase);
ViewUpdate AdjustLightDark(ImageSession& session, int position, ScrollPhase phase);
// The Auto Update box: adjustments in the on-screen render or not; renders the output view.
ViewUpdate SetAutoUpdate(ImageSession& session, bool on);
// A quarter turn, rendered; the crop recomputed for the turned output.
ViewUpdate Rotate(ImageSession& session, Turn turn);

// ---- The crop frame, at points in original-view pixels.
// True when a press at `point` would pick up the frame: it is inside the frame and the crop does
// not take in the whole source.
bool IsOverMovableFrame(const ImageSession& session, Point point);
// A press picks up the frame when it is over it (m_bDragging set); nothing is drawn.
void PressFrame(ImageSession& session, Point point);
// While the frame is picked up it follows the pointer; nothing is rendered.
ViewUpdate MoveFrame(ImageSession& session, Point point);
// The release after a drag renders the output view and puts the frame down.
ViewUpdate ReleaseFrame(ImageSession& session);

// ---- Square output (SquareGeometry) only.
// The best-size buttons: zoom 80 (the square filled, no padding) or 90 (the whole picture,
// padded), the frame recentred, and in standalone mode the full update.
ViewUpdate SetBestSizeNoPadding(ImageSession& session);
ViewUpdate SetBestSizeNoCropping(ImageSession& session);
// The colour dialog's choice becomes the matte colour; the output view shows it.
ViewUpdate SetMatteColour(ImageSession& session, ImgColorRef colour);

}  // namespace core
