/*
 * Routes a requested geometry step to the fitted or the square arithmetic, according to the
 * program's output layout. RunGeometryStep gathers the inputs from the session, lets NextGeometry
 * compute on a copy of the geometry, and stores the result back in one assignment. Both layouts
 * answer the same steps, but the square one starts from its filling zoom where the fitted one
 * starts from 100. The slider and batch helpers translate an output size for either layout without
 * computing a crop.
 */
#include "core/geometry/geometry_steps.h"

#include "core/geometry/geometry.h"
#include "core/geometry/square_geometry.h"
#include "src/geometry/geometry_support.h"

namespace core {
namespace {

using geometry_support::kDefaultCentre;

Geometry FittedStep(const GeometryInput& in, Geometry geom, GeometryStep step) {
    switch (step) {
        case GeometryStep::Compute: return ComputeGeometry(in, geom, geom.m_nZoom);
        case GeometryStep::Recompute:
            return FitOriginalView(in, ComputeGeometry(in, geom, geom.m_nZoom));
        case GeometryStep::FullUpdate: return ApplyOutputSize(in, geom);
        case GeometryStep::AfterLoad: return ResetAfterLoad(in, geom);
        case GeometryStep::DefaultImage: return ResetForDefaultImage(in, geom);
        case GeometryStep::WholeImage: return ShowWholeImage(in, geom);
        case GeometryStep::SizeRule: return ApplyOutputSizeRule(in, geom);
        case GeometryStep::Mark: return MarkActualPixels(in, geom);
        case GeometryStep::Batch: return BatchGeometry(in, geom);
    }
    return geom;
}

// The square output: the crop, mark and view of the zoom as it stands.
Geometry SquareFullUpdate(const GeometryInput& in, Geometry geom) {
    // Passing false keeps the crop's corner below the filling zoom. The view is fitted last
    // because it reads the crop's span.
    geom = ComputeSquareGeometry(in, geom, geom.m_nZoom, false);
    geom = MarkSquareActualPixels(in, geom);
    return FitSquareOriginalView(in, geom);
}

Geometry SquareStep(const GeometryInput& in, Geometry geom, GeometryStep step) {
    switch (step) {
        case GeometryStep::Compute: return ComputeSquareGeometry(in, geom, geom.m_nZoom, false);
        case GeometryStep::Recompute:
            return FitSquareOriginalView(in, ComputeSquareGeometry(in, geom, geom.m_nZoom, false));
        case GeometryStep::FullUpdate:
            geom.m_nDisplayRatio = DisplayRatio(geom.m_nOutputSize);
            return SquareFullUpdate(in, geom);
        case GeometryStep::AfterLoad:
            // Rotation and adjustments carry over to the new picture.
            geom.m_dViewScale = ViewScale(in.width, in.height);
            if (geom.m_nZoom < 0 || geom.m_nZoom > 100) geom.m_nZoom = kSquareFillZoom;
            geom = ApplySquareOutputSizeRule(in, geom);
            geom.m_rcCrop = geom.m_rcRestore;
            // The centre has to be read before SquareFullUpdate, which recomputes right and
            // bottom. A restored crop takes precedence over the small-picture centre here.
            if (HasRestoredCrop(geom.m_rcCrop)) {
                geom.m_ptCropCentre = RestoredCropCentre(geom.m_rcCrop, geom.m_dViewScale);
            } else if (in.width < kDefaultCentre && in.height < kDefaultCentre) {
                geom.m_ptCropCentre = {static_cast<int>(in.width / 2),
                                       static_cast<int>(in.height / 2)};
            } else {
                geom.m_ptCropCentre = SquareDefaultCentre(in);
            }
            return SquareFullUpdate(in, geom);
        case GeometryStep::DefaultImage:
            geom.m_nZoom = kSquareFillZoom;
            geom.m_ptCropCentre = SquareDefaultCentre(in);
            // Passing true restarts the crop at the top-left corner, so no earlier corner can cut
            // its size at the picture's edge. The view fit then moves it to the centre set above.
            geom = ComputeSquareGeometry(in, geom, kSquareFillZoom, true);
            geom = MarkSquareActualPixels(in, geom);
            return FitSquareOriginalView(in, geom);
        case GeometryStep::WholeImage:
            // A new picture starts cropped to fill the square (the no-padding best size).
            geom.m_nZoom = kSquareFillZoom;
            geom.m_ptCropCentre = {kDefaultCentre, kDefaultCentre};
            return FitSquareOriginalView(in,
                                         ComputeSquareGeometry(in, geom, kSquareFillZoom, true));
        case GeometryStep::SizeRule: return ApplySquareOutputSizeRule(in, geom);
        case GeometryStep::Mark: return MarkSquareActualPixels(in, geom);
        case GeometryStep::Batch: return MakeSquareInBatch(in, geom);
    }
    return geom;
}

}  // namespace

Geometry NextGeometry(OutputLayout layout, const GeometryInput& in, Geometry geom,
                      GeometryStep step) {
    return layout == OutputLayout::Square ? SquareStep(in, geom, step) : FittedStep(in, geom, step);
}

Geometry WithOutputSizeFromSlider(OutputLayout layout, Geometry geom, int position) {
    if (layout == OutputLayout::Square) {
        // The square slider counts steps of kSquareSizeStep, with 1 as the lowest, so the size
        // cannot become 0.
        const int steps = position > 1 ? position : 1;
        geom.m_nOutputSize = static_cast<unsigned>(steps) * kSquareSizeStep;
        geom.m_sizeSlider.position = steps;
        return geom;
    }
    // The fitted slider's position is the size in pixels, and a negative one gives 0. Only the
    // target sides follow here; the crop and output sides wait for a later step such as
    // FullUpdate.
    geom.m_nOutputSize = static_cast<unsigned>(position > 0 ? position : 0);
    geom.m_sizeSlider.position = position;
    return FitTargetToOutputSize(geom);
}

// At zoom 100 the fitted output uses the whole picture, so the output size bounds the long side it
// needs. Other zooms cut out a part, and they and the square layout give 0.
unsigned BatchReducedLongSide(OutputLayout layout, const Geometry& geom) {
    if (layout == OutputLayout::Square) return 0;
    return geom.m_nZoom == 100 ? geom.m_nOutputSize : 0;
}

// The values are matched by position, so their order must follow GeometryInput's; two swapped
// flags would still compile.
GeometryInput GeometryInputOf(const ImageSession& s) {
    return {s.source.m_nSrcWidth,   s.source.m_nSrcHeight, s.mode.m_bStandalone, s.mode.m_bBatch,
            s.view.m_bZoomTracking, s.IsQuarterTurned(),   s.view.m_szViewArea};
}

void RunGeometryStep(ImageSession& s, GeometryStep step) {
    s.geometry = NextGeometry(s.program->layout, GeometryInputOf(s), s.geometry, step);
}

}  // namespace core
