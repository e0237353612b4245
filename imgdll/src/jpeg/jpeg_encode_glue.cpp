/*
 * Compresses rows of RGB pixels into a JPEG on a stdio stream. EncodeJpeg keeps the C++ objects
 * that have destructors: it joins the EXIF header and block in one vector, allocates the encoder
 * and calls Encode. Encode holds the setjmp and drives libjpeg in the order it demands: create,
 * destination, parameters, start, marker, rows, finish. Success, cancellation and a longjmp all
 * come back to EncodeJpeg as a code, and it then releases libjpeg's state and the encoder.
 */
#include "jpeg/jpeg_encode_glue.h"

#include "imaging_library.h"
#include "jpeg/jpeg_error_escape.h"
#include "picture_info/exif_to_write.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imgdll::jpeg {
namespace {

constexpr unsigned kRowsPerCall = 16;

#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE kRgbInput = JCS_EXT_RGB;
#else
constexpr J_COLOR_SPACE kRgbInput = JCS_RGB;
#endif

// Lives on the heap, so its fields keep their values across a longjmp; locals of Encode changed
// after setjmp would be indeterminate.
struct JpegEncoder {
    jpeg_compress_struct cinfo;
    JpegErrorEscape error;
    // False until jpeg_create_compress returns, so that a failure inside it does not lead to
    // jpeg_destroy_compress.
    bool created;
};

// Touches only the encoder through its pointer, which is never modified after setjmp.
int Encode(JpegEncoder* encoder, std::FILE* stream, const uint8_t* rgb, unsigned width,
           unsigned height, const JpegEncodeOptions* options, const RowProgress* progress) {
    // Anything but memory or a failed write is a misuse of libjpeg: ours.
    UseErrorEscape(*reinterpret_cast<j_common_ptr>(&encoder->cinfo), encoder->error,
                   IMG_ERR_INTERNAL);
    if (setjmp(encoder->error.escape)) return encoder->error.code;
    jpeg_create_compress(&encoder->cinfo);
    encoder->created = true;

    j_compress_ptr cinfo = &encoder->cinfo;
    jpeg_stdio_dest(cinfo, stream);
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = 3;
    cinfo->in_color_space = kRgbInput;
    // Needs in_color_space to be set already, and resets quality, Huffman optimisation and scan
    // script, so those are chosen after it.
    jpeg_set_defaults(cinfo);  // YCbCr 4:2:0, as cjpeg writes by default
    jpeg_set_quality(cinfo, options->quality, TRUE);
    cinfo->optimize_coding = TRUE;
    if (options->progressive) jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    // libjpeg accepts an extra marker only between jpeg_start_compress and the first row.
    if (!options->exif.empty()) {
        // Prepared by the caller before setjmp, as the segment's own buffer.
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, options->exif.data(),
                          static_cast<unsigned>(options->exif.size()));
    }

    // libjpeg reads the rows without changing them; its interface just is not const.
    const size_t stride = size_t{width} * 3;
    JSAMPROW rows[kRowsPerCall];
    while (cinfo->next_scanline < height) {
        const unsigned first = cinfo->next_scanline;
        // The last band may be short: a height of 50 goes out as 16, 16, 16 and 2 rows.
        const unsigned count = height - first < kRowsPerCall ? height - first : kRowsPerCall;
        for (unsigned i = 0; i < count; ++i) {
            rows[i] = const_cast<JSAMPLE*>(rgb + (first + i) * stride);
        }
        if (jpeg_write_scanlines(cinfo, rows, count) == 0) return IMG_ERR_INTERNAL;
        if (!progress->Report(cinfo->next_scanline)) return IMG_ERR_CANCELLED;
    }
    // Optimised Huffman tables need the statistics of the whole picture, so most of the output is
    // written here, after the last progress report; a full disk may show only now.
    jpeg_finish_compress(cinfo);
    return IMG_ERR_NONE;
}

}  // namespace

int EncodeJpeg(std::FILE* stream, const uint8_t* rgb, unsigned width, unsigned height,
               const JpegEncodeOptions& options, const RowProgress& progress) {
    // The APP1 segment's contents: "Exif\0\0", then the block.
    static constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<uint8_t> segment;
    JpegEncodeOptions withSegment = options;
    if (!options.exif.empty()) {
        if (options.exif.size() > picture_info::kMaxExifBytes) return IMG_ERR_INTERNAL;
        try {
            // The one step that can throw: the assign and insert below fit the reserved capacity.
            // The span in withSegment points into this vector, which must therefore outlive
            // Encode.
            segment.reserve(sizeof kExifHeader + options.exif.size());
        } catch (const std::bad_alloc&) {
            return IMG_ERR_NO_MEMORY;
        }
        segment.assign(kExifHeader, kExifHeader + sizeof kExifHeader);
        segment.insert(segment.end(), options.exif.begin(), options.exif.end());
        withSegment.exif = segment;
    }
    auto* encoder = new (std::nothrow) JpegEncoder{};
    if (encoder == nullptr) return IMG_ERR_NO_MEMORY;
    const int code = Encode(encoder, stream, rgb, width, height, &withSegment, &progress);
    if (encoder->created) jpeg_destroy_compress(&encoder->cinfo);
    delete encoder;
    return code;
}

}  // namespace imgdll::jpeg
