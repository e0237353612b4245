// The geometry of a session as one function of the program's layout: each step the session
// actions run (a zoom change, a full update, a load, a batch run, ...) takes the input and the
// geometry as it stands and returns the new geometry. Fitted outputs (Trimora) follow
// geometry.h, square ones (Tessaly) square_geometry.h.
#pragma once

#include "core/geometry/geometry_input.h"
#include "core/session/program.h"

namespace core {

enum class GeometryStep {
    Compute,       // the output size and the crop's extent for the current zoom
    Recompute,     // Compute, then the view and the frame placed around the centre
    FullUpdate,    // after N, the rotation or the options changed: crop, mark, view
    AfterLoad,     // a picture newly loaded by the window: N, crop and centre from scratch
    DefaultImage,  // the built-in picture
    WholeImage,    // the starting view of a picture loaded in standalone mode
    SizeRule,      // N, the target and the size slider for a newly installed source
    Mark,          // the zoom mark alone (the Options dialog's refit)
    Batch,         // the batch run's geometry (not standalone)
};

Geometry NextGeometry(OutputLayout layout, const GeometryInput& in, Geometry geom,
                      GeometryStep step);

// N (and what follows from it at once) for a position of the size slider.
Geometry WithOutputSizeFromSlider(OutputLayout layout, Geometry geom, int position);

// The long side a batch run may decode a JPEG reduced to (0: full size): a fitted output at
// zoom 100 scales the whole picture to N.
unsigned BatchReducedLongSide(OutputLayout layout, const Geometry& geom);

// Runs `step` on the session's geometry.
void RunGeometryStep(ImageSession& session, GeometryStep step);

}  // namespace core
