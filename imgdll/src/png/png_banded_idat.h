// The image data of a large picture, deflated on every core: the rows are cut into bands, each
// band is filtered and deflated by whichever thread is free, and the calling thread writes the
// bands in order, one IDAT chunk each, as they are ready. At most a few bands per thread are
// held at once, never the whole filtered picture.
#pragma once

#include "codec_io/row_progress.h"
#include "png/png_band_deflate.h"
#include "png/png_deflate_choice.h"

#include <cstdio>

namespace imgdll::png {

// Rows per band for a picture whose deflated data is expected to take `expectedRatio` of its
// filtered size (0: not known). It depends on the picture alone, so the file does not depend
// on the machine.
unsigned BandRows(const RowsToFilter& rows, double expectedRatio);

struct BandedWriteOptions {
    unsigned threads = 0;   // 0: one per core
    unsigned bandRows = 0;  // 0: BandRows(rows, plan.expectedRatio)
};

// Writes the IDAT chunks of `rows` deflated as `plan` says to `stream`, the calling thread
// working as one of the threads. Reports rows written through `progress` from the calling
// thread, and stops when it asks to. Returns IMG_ERR_NONE, IMG_ERR_FILE_WRITE,
// IMG_ERR_NO_MEMORY, IMG_ERR_CANCELLED or IMG_ERR_PNG_INTERNAL.
int WriteImageDataInBands(std::FILE* stream, const RowsToFilter& rows, const DeflatePlan& plan,
                          const RowProgress& progress, const BandedWriteOptions& options = {});

}  // namespace imgdll::png
