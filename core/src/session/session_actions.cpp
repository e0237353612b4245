#include "core/session/session_actions.h"

#include "core/files/image_loading.h"
#include "core/geometry/geometry.h"
#include "core/geometry/geometry_steps.h"
#include "core/pipeline/output_pipeline.h"
#include "core/session/adjustments.h"
#include "platform/paths.h"
#include "src/geometry/geometry_support.h"

#include <algorithm>
#include <climits>

namespace core {
namespace {

// The on-screen render into m_pOutputView (status "Rendering"), placed where the layout puts it
// in the view; a failed render leaves the view empty.
ViewUpdate RenderOutputViewNow(ImageSession& s) {
    s.view.m_bOutputViewOutOfDate = false;
    s.view.m_pOutputView.reset();
    s.view.m_strStatus = "Rendering";
    RenderResult rendered = RenderOutput(s, true);
    ViewUpdate update;
    update.outputRenders = 1;
    update.error = std::move(rendered.error);
    s.view.m_ptOutputViewAt =
        s.program->layout == OutputLayout::Square ? SquareViewOffset(s) : Point{};
    if (!rendered.pixels) return update;
    s.view.m_pOutputView = std::move(rendered.pixels);
    // A fitted view takes the turned shape; a square one keeps its own.
    update.sizeOutputView = s.program->layout == OutputLayout::Fitted && s.IsQuarterTurned();
    return update;
}

// A step changed the output: it is rendered at once, or, where the output view is always
// current, once when the action is over (Settled), however many of its steps changed it.
ViewUpdate OutputChanged(ImageSession& s) {
    if (!s.program->outputViewAlwaysCurrent) return RenderOutputViewNow(s);
    s.view.m_bOutputViewOutOfDate = true;
    return {};
}

// What every action returns: `update`, with the output it left out of date rendered.
ViewUpdate Settled(ImageSession& s, ViewUpdate update) {
    if (s.view.m_bOutputViewOutOfDate) update += RenderOutputViewNow(s);
    return update;
}

// Geometry steps run while the user changes zoom or size see m_bZoomTracking set.
class ZoomTracking {
public:
    explicit ZoomTracking(ImageSession& s) : m_session(s) { m_session.view.m_bZoomTracking = true; }
    ~ZoomTracking() { m_session.view.m_bZoomTracking = false; }
    ZoomTracking(const ZoomTracking&) = delete;
    ZoomTracking& operator=(const ZoomTracking&) = delete;

private:
    ImageSession& m_session;
};

// The crop for the current zoom, the frame placed around its centre. Tracking is set by the
// caller when the user is changing zoom or size.
void RecomputeCrop(ImageSession& s) { RunGeometryStep(s, GeometryStep::Recompute); }

// What the end of a scroll does whichever slider sent it: the crop for the zoom slider's
// position, the original view redrawn and, when asked, the output view rendered.
ViewUpdate EndOfScroll(ImageSession& s, bool render) {
    RecomputeCrop(s);
    ViewUpdate update;
    update.originalView = true;
    if (render) update += OutputChanged(s);
    return update;
}

// The original view's control takes the new source's size.
ViewUpdate SizeOriginalView(ImageSession& s) {
    s.view.m_szViewArea = OriginalViewArea(s);
    ViewUpdate update;
    update.sizeOriginalView = true;
    return update;
}

ViewUpdate StepZoom(ImageSession& s, int zoom) {
    s.geometry.m_nZoom = zoom;
    {
        ZoomTracking tracking(s);
        RecomputeCrop(s);
    }
    // Rendered after the frame is placed, so the output view shows the crop the frame shows.
    return OutputChanged(s);
}

// The full update after a change of output size, rotation or options: the geometry, the output
// view rendered and sized, the original view redrawn.
ViewUpdate FullUpdate(ImageSession& s) {
    ViewUpdate update;
    update.eraseOriginal = true;
    RunGeometryStep(s, GeometryStep::FullUpdate);
    update += OutputChanged(s);
    update.sizeOutputView = true;
    // The frame's extent follows the output's proportions; show the new one.
    update.originalView = true;
    return update;
}

// Zoom `zoom` with the frame in the middle of the view area.
ViewUpdate SetBestSize(ImageSession& s, int zoom) {
    s.geometry.m_nZoom = zoom;
    s.geometry.m_ptCropCentre = {geometry_support::kDefaultCentre,
                                 geometry_support::kDefaultCentre};
    RecomputeCrop(s);
    ViewUpdate update = OutputChanged(s);
    update.originalView = true;
    if (s.mode.m_bStandalone) update += FullUpdate(s);
    return update;
}

ViewUpdate AfterAdjustment(ImageSession& s, ScrollPhase phase) {
    if (phase == ScrollPhase::End && s.adjustments.m_bAutoUpdate) return OutputChanged(s);
    return {};
}

// An interactive load, as OpenImageFile gives it, its output not yet rendered.
ViewUpdate LoadImageFile(ImageSession& s, const std::string& path) {
    ViewUpdate update;
    update.error = LoadSourceImage(s, path);
    if (update.error) return update;
    ResetAfterLoad(s);
    update.eraseOriginal = true;
    update += SizeOriginalView(s);
    if (s.mode.m_bStandalone) {
        RunGeometryStep(s, GeometryStep::WholeImage);
        update += FullUpdate(s);
    } else if (s.program->outputViewAlwaysCurrent) {
        // The output view shows the new picture from the start in hosted mode as well.
        update += OutputChanged(s);
    }
    update.originalView = true;
    update.title = true;
    return update;
}

// The built-in picture, as OpenBuiltInPicture gives it, its output not yet rendered.
ViewUpdate LoadBuiltInPicture(ImageSession& s, const ImgModule& pictures) {
    ViewUpdate update;
    update.error = LoadBuiltInImage(s, pictures);
    if (update.error) return update;
    // The resets run once the new source is installed, so that they see its size.
    s.adjustments.m_nBlurPos = 10;
    RunGeometryStep(s, GeometryStep::DefaultImage);
    update += OutputChanged(s);
    update += SizeOriginalView(s);
    update.originalView = true;
    update += OutputChanged(s);
    RunGeometryStep(s, GeometryStep::SizeRule);
    return update;
}

}  // namespace

ViewUpdate& ViewUpdate::operator+=(const ViewUpdate& later) {
    eraseOriginal |= later.eraseOriginal;
    originalView |= later.originalView;
    sizeOriginalView |= later.sizeOriginalView;
    sizeOutputView |= later.sizeOutputView;
    title |= later.title;
    outputRenders += later.outputRenders;
    error.Append(later.error);
    return *this;
}

void BeginWindowSession(ImageSession& s, Size originalViewArea) {
    s.files.m_bPreviewWritten = false;
    s.view.m_strStatus = "Loading";
    s.mode.m_bStandalone = s.files.m_strImageFile.empty() || s.files.m_strOutputFile.empty();
    s.view.m_szViewArea = originalViewArea;
}

ViewUpdate OpenFirstImage(ImageSession& s, const ImgModule& pictures) {
    ViewUpdate update;
    if (!s.files.m_strImageFile.empty()) {
        update = LoadImageFile(s, s.files.m_strImageFile);
        if (!update.error) return Settled(s, std::move(update));
    }
    update += LoadBuiltInPicture(s, pictures);
    return Settled(s, std::move(update));
}

ViewUpdate OpenImageFile(ImageSession& s, const std::string& path) {
    return Settled(s, LoadImageFile(s, path));
}

ViewUpdate OpenBuiltInPicture(ImageSession& s, const ImgModule& pictures) {
    return Settled(s, LoadBuiltInPicture(s, pictures));
}

ViewUpdate ChangeZoom(ImageSession& s, int position, ScrollPhase phase) {
    s.geometry.m_nZoom = position;
    if (phase == ScrollPhase::Step) return {};
    ZoomTracking tracking(s);
    if (phase == ScrollPhase::Tracking) {
        RecomputeCrop(s);
        return {};
    }
    ViewUpdate update = EndOfScroll(s, true);
    if (s.mode.m_bStandalone && s.program->zoomEndUpdatesOutputSize) update += FullUpdate(s);
    return Settled(s, std::move(update));
}

ViewUpdate ZoomIn(ImageSession& s) {
    return Settled(s, StepZoom(s, std::max(s.geometry.m_nZoom - 1, 0)));
}

ViewUpdate ZoomOut(ImageSession& s) {
    return Settled(s, StepZoom(s, std::min(s.geometry.m_nZoom + 1, 100)));
}

ViewUpdate ChangeOutputSize(ImageSession& s, int position, ScrollPhase phase) {
    s.geometry = WithOutputSizeFromSlider(s.program->layout, s.geometry, position);
    if (phase != ScrollPhase::End) return {};
    ZoomTracking tracking(s);
    // The frame's extent changed with the output's shape; it is shown in both modes.
    ViewUpdate update = EndOfScroll(s, false);
    if (s.mode.m_bStandalone) update += FullUpdate(s);
    return Settled(s, std::move(update));
}

ViewUpdate UpdateOutputSize(ImageSession& s) { return Settled(s, FullUpdate(s)); }

void FitSizeSliderToOutput(ImageSession& s) {
    s.geometry.m_sizeSlider.maximum = static_cast<int>(
        std::min<unsigned>(FitSizeSliderRange(GeometryInputOf(s), s.geometry), INT_MAX));
    s.geometry.m_sizeSlider.position =
        static_cast<int>(std::min<unsigned>(s.geometry.m_nOutputSize, INT_MAX));
}

void ResetAfterLoad(ImageSession& s) {
    if (s.program->loadResetsAdjustments) ResetAdjustments(s);
    RunGeometryStep(s, GeometryStep::AfterLoad);
}

void SetStartColour(ImageSession& s, ImgColorRef colour) { s.adjustments.m_crColor = colour; }

void NoteDisplaying(ImageSession& s) { s.view.m_strStatus = "Displaying"; }

void RememberInputFolder(ImageSession& s, const std::string& file) {
    s.files.m_strInputDir = platform::FolderOf(file);
}

void SetUpOutputSize(ImageSession& s) { RunGeometryStep(s, GeometryStep::SizeRule); }

ViewUpdate AdjustSmoothSharpen(ImageSession& s, int position, ScrollPhase phase) {
    SetBlurPosition(s, position);
    return Settled(s, AfterAdjustment(s, phase));
}

ViewUpdate AdjustLightDark(ImageSession& s, int position, ScrollPhase phase) {
    SetLightPosition(s, position);
    return Settled(s, AfterAdjustment(s, phase));
}

ViewUpdate SetAutoUpdate(ImageSession& s, bool on) {
    s.adjustments.m_bAutoUpdate = on;
    return Settled(s, OutputChanged(s));
}

ViewUpdate Rotate(ImageSession& s, Turn turn) {
    if (turn == Turn::Right)
        RotateRight(s);
    else
        RotateLeft(s);
    ViewUpdate update = OutputChanged(s);
    if (s.program->rotationRecomputesGeometry) {
        {
            ZoomTracking tracking(s);
            update += EndOfScroll(s, s.adjustments.m_bAutoUpdate);
        }
        update += FullUpdate(s);
    }
    return Settled(s, std::move(update));
}

bool IsOverMovableFrame(const ImageSession& s, Point point) {
    return s.HasSource() && s.geometry.m_rcCropFrame.Contains(point.x, point.y) &&
           !s.CropCoversWholeSource();
}

void PressFrame(ImageSession& s, Point point) {
    if (!IsOverMovableFrame(s, point)) return;
    s.view.m_bDragging = true;
    s.geometry.m_ptCropCentre = point;
}

ViewUpdate MoveFrame(ImageSession& s, Point point) {
    if (!s.view.m_bDragging) return {};
    s.geometry = PlaceCropFrame(GeometryInputOf(s), s.geometry, point);
    s.geometry.m_ptCropCentre = point;
    return {};
}

ViewUpdate ReleaseFrame(ImageSession& s) {
    ViewUpdate update;
    if (s.view.m_bDragging) update = OutputChanged(s);
    s.view.m_bDragging = false;
    return Settled(s, std::move(update));
}

ViewUpdate SetBestSizeNoPadding(ImageSession& s) { return Settled(s, SetBestSize(s, 80)); }

ViewUpdate SetBestSizeNoCropping(ImageSession& s) { return Settled(s, SetBestSize(s, 90)); }

ViewUpdate SetMatteColour(ImageSession& s, ImgColorRef colour) {
    s.adjustments.m_crColor = colour;
    return Settled(s, OutputChanged(s));
}

}  // namespace core
