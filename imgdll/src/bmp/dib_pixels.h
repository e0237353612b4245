// Converting the bits of a DIB, described by its layout, into RGB rows.
#pragma once

#include "bmp/dib_layout.h"
#include "codec_io/file_bytes.h"
#include "codec_io/row_reducer.h"
#include "library_state.h"

namespace imgdll::bmp {

// Hands the layout.width x layout.height RGB rows to `rows` in the order the file stores them.
// `ticker` may be null; returns IMG_ERR_NONE or IMG_ERR_CANCELLED. `source`, when not null, is
// told as each row's bytes are passed.
int DecodeUncompressed(const ByteView& bytes, const DibLayout& layout, RowReducer& rows,
                       ProgressTicker* ticker, FileBytes* source);

// The same for RLE8, RLE4 and RLE24 data, which runs from layout.bitsOffset to the end of
// `bytes`; its rows are always bottom-up.
int DecodeRle(const ByteView& bytes, const DibLayout& layout, RowReducer& rows,
              ProgressTicker* ticker, FileBytes* source);

}  // namespace imgdll::bmp
