// The geometry rules are pure functions of (input, geometry); these run one of them on a test's
// session and keep its result, so that a test can follow a session through the same steps the
// actions take.
#pragma once

#include "core/geometry/geometry.h"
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
inline core::Point DefaultCropCentre(const ImageSession& s) {
    return core::DefaultCropCentre(In(s));
}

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
// The batch square run as the session runs it: not standalone, then the layout's batch step.
inline void MakeSquareInBatch(ImageSession& s) {
    s.mode.m_bStandalone = false;
    s.geometry = core::MakeSquareInBatch(In(s), s.geometry);
}

}  // namespace geometry_on_session
