// Glue to libjpeg(-turbo) for decoding. libjpeg reports fatal errors by longjmp; every setjmp
// lives in jpeg_decode_glue.cpp, in functions whose frames hold no C++ object with a destructor,
// and libjpeg's state is owned by the opaque JpegDecoder, so nothing is skipped by the jump.
#pragma once

#include "codec_io/row_progress.h"
#include "colour/cmyk_conversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace imgdll::jpeg {

struct JpegDecoder;

struct JpegDecoderDeleter {
    void operator()(JpegDecoder* decoder) const;
};
using JpegDecoderPtr = std::unique_ptr<JpegDecoder, JpegDecoderDeleter>;

struct JpegHeader {
    unsigned width = 0;
    unsigned height = 0;
    // The first APP1 segment that starts with "Exif\0\0" (the header included), or null. Owned
    // by the decoder.
    const uint8_t* exif = nullptr;
    size_t exifSize = 0;
    // The ICC profile of the APP2 "ICC_PROFILE" chunks, joined in their sequence order, or null
    // when there is none or the chunks are inconsistent. Owned by the decoder.
    const uint8_t* iccProfile = nullptr;
    size_t iccProfileSize = 0;
    // Colour components stored: 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK.
    int components = 0;
    // CMYK or YCCK, and whether stored inverted (an Adobe APP14 marker: 0 = full ink).
    bool cmyk = false;
    bool invertedCmyk = false;
    // The fewest bytes of coded data that can hold the picture: Huffman coding spends at least
    // one bit on every 8 x 8 block of every component (its DC difference). Zero for arithmetic
    // coding, which has no such bound: its encoder drops the final zero bytes, which the
    // decoder supplies, so a flat picture of any size codes into a few bytes (a real
    // 16384 x 16384 grey file is 125 bytes). Its cost is bounded by SetJpegBudget instead.
    uint64_t leastCodedBytes = 0;
    // 8 x 8 blocks of all components: what one pass over the coefficients visits.
    uint64_t blocks = 0;
    // Bytes libjpeg has read from the stream but not yet used.
    size_t bufferedBytes = 0;
};

// A decoder reading `source` from its current position; null when out of memory.
JpegDecoderPtr CreateJpegDecoder(std::FILE* source);

// Reads the markers up to the first scan. Returns IMG_ERR_NONE, IMG_ERR_BAD_JPEG or
// IMG_ERR_NO_MEMORY.
int ReadJpegHeader(JpegDecoder& decoder, JpegHeader& header);

// Bounds what decoding may cost by what the file can justify: libjpeg's own memory (the
// coefficients of a progressive or multi-scan file) and the number of scans, each of which is a
// pass over the coefficients. Call after ReadJpegHeader with the file's size in bytes.
void SetJpegBudget(JpegDecoder& decoder, const JpegHeader& header, uint64_t fileBytes);

// Starts decoding at scale `eighths`/8: libjpeg allocates its buffers and, for a progressive
// or multi-scan file, reads every scan into its coefficients, within the budget. Called before
// the caller allocates the picture, so a file the budget refuses never costs one. Returns
// IMG_ERR_NONE, IMG_ERR_BAD_JPEG or IMG_ERR_NO_MEMORY. DecodeJpegPixels calls it when the
// caller has not.
int StartJpegDecoding(JpegDecoder& decoder, unsigned eighths);

// Decodes the picture into `rgb` (width x height x 3 bytes, rows unpadded) as R, G, B whatever
// the file's colour space (grey, YCbCr, RGB, CMYK, YCCK; CMYK and YCCK through `cmyk`, which
// must be given for them). Warnings, such as data that ends
// early, do not stop decoding: libjpeg fills what is missing. Returns IMG_ERR_NONE,
// IMG_ERR_BAD_JPEG, IMG_ERR_NO_MEMORY or IMG_ERR_CANCELLED. With `eighths` m (1 to 8, reducing
// both sides to whole numbers) libjpeg decodes at scale m/8 and `rgb` holds width*m/8 x
// height*m/8.
int DecodeJpegPixels(JpegDecoder& decoder, uint8_t* rgb, const RowProgress& progress,
                     unsigned eighths = 8, const colour::CmykConverter* cmyk = nullptr);

}  // namespace imgdll::jpeg
