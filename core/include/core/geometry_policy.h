// How a program turns zoom, output size and source into an output size and a crop. The session
// actions (session_actions.h) run the same steps for every program and ask the session's policy
// for each geometric step: Trimora fits the output to the picture's shape (FittedGeometry), a
// program that always writes a square plugs in its own policy.
#pragma once

#include "core/image_session.h"
#include "core/output_pipeline.h"

namespace core {

class GeometryPolicy {
public:
    virtual ~GeometryPolicy() = default;

    // The output size and the crop's extent for zoom position `zoom` (0..100). While the user
    // changes zoom or size, m_bZoomTracking is set around the call.
    virtual void ComputeGeometry(ImageSession& session, int zoom) const = 0;
    // The view scale and size, and the frame placed around m_ptCropCentre.
    virtual void FitOriginalView(ImageSession& session) const = 0;
    // m_nZoomMark: the zoom position where one output pixel is one source pixel.
    virtual void MarkActualPixels(ImageSession& session) const = 0;
    // N, the target and the size slider for a newly installed source.
    virtual void ApplyOutputSizeRule(ImageSession& session) const = 0;
    // N (and what follows from it at once) for a size-slider position.
    virtual void SetOutputSizeFromSlider(ImageSession& session, int position) const = 0;
    // The geometry of the full update after N, the rotation or the options changed.
    virtual void ApplyOutputSize(ImageSession& session) const = 0;
    // Zoom, crop and centre after an interactive load, and for the built-in picture.
    virtual void ResetAfterLoad(ImageSession& session) const = 0;
    virtual void ResetForDefaultImage(ImageSession& session) const = 0;
    // The starting view of a picture loaded in standalone mode, before the full update.
    virtual void ShowWholeImage(ImageSession& session) const = 0;

    // The batch run's geometry after its load, and the long side its JPEG may be decoded
    // reduced to (0: full size).
    virtual void PrepareBatchGeometry(ImageSession& session) const = 0;
    virtual unsigned BatchReducedLongSide(const ImageSession& session) const = 0;
    // The full-size picture a save writes.
    virtual RenderResult RenderForSave(ImageSession& session) const = 0;
};

// Trimora's geometry: an output of N on its long side in the picture's (or the Options')
// proportions, the crop growing from 30 view pixels at zoom 0 to the whole picture at 100.
const GeometryPolicy& FittedGeometry();

// The square-texture geometry: always an N x N output, the picture placed inside the square and
// padded with the matte colour (square_geometry.h).
const GeometryPolicy& SquareGeometry();

}  // namespace core
