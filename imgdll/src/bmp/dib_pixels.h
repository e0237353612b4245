// Converting the bits of a DIB, described by its layout, into RGB rows.
#pragma once

#include "bmp/dib_layout.h"
#include "library_state.h"

namespace imgdll::bmp {

// Writes layout.width x layout.height RGB pixels (top row first) into `rgb`. `ticker` may be
// null; returns IMG_ERR_NONE or IMG_ERR_CANCELLED.
int DecodeUncompressed(const ByteView& bytes, const DibLayout& layout, uint8_t* rgb,
                       ProgressTicker* ticker);

// The same for RLE8, RLE4 and RLE24 data, which runs from layout.bits_offset to the end of
// `bytes`.
int DecodeRle(const ByteView& bytes, const DibLayout& layout, uint8_t* rgb, ProgressTicker* ticker);

}  // namespace imgdll::bmp
