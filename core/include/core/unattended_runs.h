// The two runs without a window: the batch run (/B) and the restore run (/R, the state line).
// LoadSourceImage ends with one of them when its square or restore flag is set.
#pragma once

#include "core/image_session.h"
#include "core/window_operations.h"

namespace core {

// The batch run's geometry: standalone off, pixel averaging on, N capped at the source's
// longer side for a small source, ComputeGeometry(m_nZoom), and the crop: the whole source at
// zoom 100, otherwise the extent of that zoom centred in the source.
void PrepareBatchGeometry(ImageSession& session);

// The restore run's geometry: the smooth/sharpen step from m_nBlurPos, standalone off,
// ComputeGeometry(m_nZoom), crop = m_rcRestore.
void PrepareRestoreGeometry(ImageSession& session);

// Each prepares its geometry and saves without a dialog; true when the output was written.
bool RunBatch(ImageSession& session, WindowOperations& window);
bool RunRestore(ImageSession& session, WindowOperations& window);

}  // namespace core
