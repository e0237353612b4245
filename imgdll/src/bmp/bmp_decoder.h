// In-memory BMP/DIB decoding, shared by ImgReadBmp, the bitmap resources and the WMF renderer.
//
// Choices for unusual files (see docs/imgdll-bmp-pcx-wmf.md):
// - pixels skipped by RLE delta/end-of-line/end-of-bitmap codes take palette colour 0;
// - palette indices beyond the colour table are black;
// - an RLE run that passes the end of a row is clipped; data that ends early leaves the rest
//   of the picture in colour 0;
// - the alpha of bit-field images is composited over white unless every alpha sample is 0
//   (then the image is taken as opaque); 32-bit BI_RGB has no alpha;
// - a declared colour table that the file cannot hold, planes other than 1, top-down RLE,
//   64-bit pixels and embedded JPEG/PNG are rejected;
// - an RLE picture of more than 2^20 pixels and more than 4096 pixels per byte of RLE data is
//   rejected, so that a few bytes cannot make the decoder allocate a huge picture.
#pragma once

#include "codec_io/file_bytes.h"
#include "codec_io/rgb_image.h"

#include <climits>
#include <cstdint>
#include <span>

namespace imgdll::bmp {

// Decodes a BMP file held in memory (BITMAPFILEHEADER first). Returns IMG_ERR_NONE, or
// IMG_ERR_BAD_BMP for a malformed file, IMG_ERR_NO_MEMORY for a picture over IMG_MAX_PIXELS,
// IMG_ERR_CANCELLED when the progress callback stopped it (only with reportProgress). With
// minLongSide, the picture is reduced as ReductionFactor (row_reducer.h) says. `source`, when
// `file` is the bytes of a FileBytes, is told as the pixel data is passed (see ReleaseBefore);
// null for any other memory.
int DecodeBmpFile(std::span<const uint8_t> file, RgbImage& image, bool reportProgress,
                  unsigned minLongSide = UINT_MAX, FileBytes* source = nullptr);

// Decodes a packed DIB: a BITMAPINFO (header, masks, colour table) directly followed by the
// bits, as metafiles and bitmap resources store it. Same results as DecodeBmpFile, reduced the
// same way with minLongSide.
int DecodePackedDib(std::span<const uint8_t> dib, RgbImage& image, unsigned minLongSide = UINT_MAX);

// The size a packed DIB's header claims, read without decoding any pixel. IMG_ERR_NONE or the
// code DecodePackedDib would give for the header.
int PackedDibSize(std::span<const uint8_t> dib, unsigned& width, unsigned& height);

}  // namespace imgdll::bmp
