// Glue to libheif for decoding. libheif's context, the primary image's handle and the decoded
// image are owned by the opaque HeifDecoder; libheif's errors become the library's codes here,
// so no libheif type reaches the reader.
#pragma once

#include "codec_io/row_progress.h"
#include "codec_io/row_reducer.h"
#include "colour/source_colours.h"

#include <cstdint>
#include <memory>
#include <span>

namespace imgdll::heif {

struct HeifDecoder;

struct HeifDecoderDeleter {
    void operator()(HeifDecoder* decoder) const;
};
using HeifDecoderPtr = std::unique_ptr<HeifDecoder, HeifDecoderDeleter>;

struct HeifHeader {
    // The primary image's size as it is shown: after its rotation and cropping.
    unsigned width = 0;
    unsigned height = 0;
    bool hasAlpha = false;
    unsigned bits = 8;  // bits per luma sample
};

// libheif refuses an image, grid or tile with a side of this many pixels or more before it
// allocates for it. It is libheif's own default, kept rather than loosened: the pixel count of a
// primary image is held to IMG_MAX_PIXELS by the reader before anything is decoded, but the
// output size of a grid is only known to libheif.
inline constexpr int kHeifSideLimit = 32768;

// Parses the boxes of `file` (which must outlive the decoder) up to the primary image, with
// libheif's own limits set. Returns IMG_ERR_NONE, IMG_ERR_FILE_READ (not a HEIF or AVIF file,
// malformed, or beyond libheif's limits) or IMG_ERR_NO_MEMORY.
int OpenHeif(std::span<const uint8_t> file, HeifDecoderPtr& decoder, HeifHeader& header);

// Decodes the primary image with its rotation, mirror and cropping applied, held by the decoder.
// Returns IMG_ERR_NONE, IMG_ERR_FILE_READ (also when the decoded picture is not the header's
// size), IMG_ERR_NO_MEMORY.
int DecodeHeifImage(HeifDecoder& decoder);

// Hands the decoded picture's rows to `rows` (set up for the header's size) top to bottom:
// samples above 8 bits rounded to 8, alpha composited over white. Returns IMG_ERR_NONE or
// IMG_ERR_CANCELLED.
int ConvertHeifRows(const HeifDecoder& decoder, RowReducer& rows, const RowProgress& progress);

// The colours of the decoded samples (after DecodeHeifPixels): the embedded ICC profile, else
// the primaries and transfer of the nclx description, else sRGB.
colour::SourceColours HeifSourceColours(const HeifDecoder& decoder);

}  // namespace imgdll::heif
