// The geometry rules are pure functions of (input, geometry); these run one of them on a test's
// session and keep its result, so that a test can follow a session through the same steps the
// actions take.
#pragma once

#include "core/geometry/geometry.h"
#include "core/geometry/geometry_steps.h"
#include "core/geometry/square_geometry.h"

namespace geometry_on_session {

using core::ImageSession;

inline core::GeometryInput In(const ImageSession& s) { return core::GeometryInputOf(s); }

inline void SetSourceShape(ImageSession& s) {
    s.geometry = core::SetSourceShape(In(s), s.geometry);
}
inline void FitTargetToOutputSize(ImageSession& s) {
    s.geometry = core::FitTargetToOutputSize(s.geometry);
}
inline void ComputeGeometry(ImageSession& s, int zoom) {
    s.geometry = core::ComputeGeometry(In(s), s.geometry, zoom);
}
inline void FitOriginalView(ImageSession& s) {
    s.geometry = core::FitOriginalView(In(s), s.geometry);
}
inline void PlaceCropFrame(ImageSession& s, core::Point centre) {
    s.geometry = core::PlaceCropFrame(In(s), s.geometry, centre);
}
inline int MarkActualPixels(ImageSession& s) {
    s.geometry = core::MarkActualPixels(In(s), s.geometry);
    return s.geometry.m_nZoomMark;
}
inline void ApplyOutputSizeRule(ImageSession& s) {
    s.geometry = core::ApplyOutputSizeRule(In(s), s.geometry);
}
inline unsigned SizeSliderMaximum(const ImageSession& s) { return core::SizeSliderMaximum(In(s)); }
inline unsigned FitSizeSliderRange(const ImageSession& s) {
    return core::FitSizeSliderRange(In(s), s.geometry);
}
inline core::Point DefaultCropCentre(const ImageSession& s) {
    return core::DefaultCropCentre(In(s));
}
inline void ApplyOutputSize(ImageSession& s) {
    s.geometry = core::ApplyOutputSize(In(s), s.geometry);
}
inline void ShowWholeImage(ImageSession& s) {
    s.geometry = core::ShowWholeImage(In(s), s.geometry);
}
inline void ResetForDefaultImage(ImageSession& s) {
    s.geometry = core::ResetForDefaultImage(In(s), s.geometry);
}
inline void ResetZoom(ImageSession& s) { s.geometry = core::ResetZoom(In(s), s.geometry); }

inline double SquareScale(const ImageSession& s, int zoom) {
    return core::SquareScale(In(s), s.geometry, zoom);
}
inline void ComputeSquareGeometry(ImageSession& s, int zoom, bool recentre) {
    s.geometry = core::ComputeSquareGeometry(In(s), s.geometry, zoom, recentre);
}
inline int MarkSquareActualPixels(ImageSession& s) {
    s.geometry = core::MarkSquareActualPixels(In(s), s.geometry);
    return s.geometry.m_nZoomMark;
}
inline void FitSquareOriginalView(ImageSession& s) {
    s.geometry = core::FitSquareOriginalView(In(s), s.geometry);
}
inline void ApplySquareOutputSizeRule(ImageSession& s) {
    s.geometry = core::ApplySquareOutputSizeRule(In(s), s.geometry);
}
inline core::Point SquareDefaultCentre(const ImageSession& s) {
    return core::SquareDefaultCentre(In(s));
}
// The batch square run as the session runs it: not standalone, then the layout's batch step.
inline void MakeSquareInBatch(ImageSession& s) {
    s.mode.m_bStandalone = false;
    s.geometry = core::MakeSquareInBatch(In(s), s.geometry);
}
// A step of the session's program.
inline void Step(ImageSession& s, core::GeometryStep step) { core::RunGeometryStep(s, step); }
inline void SetOutputSizeFromSlider(ImageSession& s, int position) {
    s.geometry = core::WithOutputSizeFromSlider(s.program->layout, s.geometry, position);
}

}  // namespace geometry_on_session
