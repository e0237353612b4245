// Decodes the rows of a PNG whose header says they are plain 8-bit samples (PngHeader::plainRows)
// without libpng's row loop: the image data is inflated by one thread while the calling thread
// undoes the filters, converts to R G B and reduces, the rows handed over in bands through a
// small ring. The result, the errors and the progress reports are those of DecodePngPixels.
#pragma once

#include "codec_io/row_progress.h"
#include "codec_io/row_reducer.h"
#include "png/png_decode_glue.h"

#include <cstdio>

namespace imgdll::png {

struct PlainRowsOptions {
    // Inflate on a second thread (when one can be had); otherwise all on the calling thread.
    bool twoThreads = true;
    // Rows per band; 0 chooses about 256 KB of rows.
    unsigned bandRows = 0;
};

// Whether a picture is large enough to be worth a second thread on this machine.
bool PlainRowsWorthAThread(const PngHeader& header);

// Reads the image data from `source`, positioned as ReadPngHeader leaves it, into `rows`.
// Returns IMG_ERR_NONE, IMG_ERR_FILE_READ, IMG_ERR_NO_MEMORY or IMG_ERR_CANCELLED; progress is
// reported from the calling thread only.
int DecodePlainRows(std::FILE* source, const PngHeader& header, RowReducer& rows,
                    const RowProgress& progress, const PlainRowsOptions& options);

}  // namespace imgdll::png
