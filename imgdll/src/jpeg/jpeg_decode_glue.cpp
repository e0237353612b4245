#include "jpeg/jpeg_decode_glue.h"

#include "imaging_library.h"
#include "jpeg/jpeg_error_escape.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace imgdll::jpeg {
namespace {

// A progressive file may hold any number of scans, and each one costs a pass over the
// coefficients; hostile files use that to burn time. Real encoders write about ten. A file gets
// kMinScans, plus kScansPerBytePerBlock scans for each byte it holds per block of the picture,
// up to kMaxScans: a small file claiming a large picture cannot buy hundreds of passes over it.
constexpr int kMinScans = 16;
constexpr uint64_t kScansPerBytePerBlock = 64;
constexpr int kMaxScans = 500;

// Memory libjpeg may take for its own buffers (whole-image coefficients of progressive and
// multi-scan files, 128 bytes a block): kMinLibjpegMemory for any file, more for a file that is
// large enough to be a picture needing it (kLibjpegMemoryPerFileByte bytes per byte of file),
// never more than enough for the largest picture the library accepts. Beyond it libjpeg stops
// with "out of memory" (there is no backing store).
constexpr long kMinLibjpegMemory = 160L << 20;
constexpr uint64_t kLibjpegMemoryPerFileByte = 64;
constexpr long kMaxLibjpegMemory = 1L << 30;

// Rows handed to libjpeg per jpeg_read_scanlines call.
constexpr unsigned kRowsPerCall = 16;

#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE kRgbOutput = JCS_EXT_RGB;
#else
constexpr J_COLOR_SPACE kRgbOutput = JCS_RGB;
#endif

struct ScanLimit {
    jpeg_progress_mgr pub;  // first, so libjpeg's pointer is this record's
    int maxScans;
};

}  // namespace

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegErrorEscape error;
    ScanLimit progress;
    bool created;
    bool started;        // jpeg_start_decompress has run
    JOCTET* iccProfile;  // from jpeg_read_icc_profile (malloc)
};

namespace {

void LimitScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto* limit = reinterpret_cast<const ScanLimit*>(cinfo->progress);
    if (decompress->input_scan_number > limit->maxScans) EscapeWith(cinfo, IMG_ERR_BAD_JPEG);
}

uint64_t Blocks(const jpeg_decompress_struct& cinfo) {
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& component = cinfo.comp_info[i];
        blocks += uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    return blocks;
}

bool IsExif(const jpeg_marker_struct* marker) {
    static const char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    return marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof kExifHeader &&
           std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) == 0;
}

// Each function below that calls setjmp touches only the decoder through its pointer, which is
// never modified after setjmp.
int StartDecoder(JpegDecoder* decoder, std::FILE* source) {
    // Warnings (corrupt data, premature end) are tolerated; any other fatal error is bad data.
    UseErrorEscape(*reinterpret_cast<j_common_ptr>(&decoder->cinfo), decoder->error,
                   IMG_ERR_BAD_JPEG);
    if (setjmp(decoder->error.escape)) return decoder->error.code;
    jpeg_create_decompress(&decoder->cinfo);
    decoder->created = true;
    decoder->cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    decoder->progress.pub.progress_monitor = LimitScans;
    decoder->progress.maxScans = kMaxScans;
    decoder->cinfo.progress = &decoder->progress.pub;
    jpeg_stdio_src(&decoder->cinfo, source);
    return IMG_ERR_NONE;
}

int ReadHeader(JpegDecoder* decoder, JpegHeader* header) {
    if (setjmp(decoder->error.escape)) return decoder->error.code;
    jpeg_save_markers(&decoder->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&decoder->cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&decoder->cinfo, TRUE);
    header->width = decoder->cinfo.image_width;
    header->height = decoder->cinfo.image_height;
    header->blocks = Blocks(decoder->cinfo);
    header->leastCodedBytes = decoder->cinfo.arith_code ? 0 : (header->blocks + 7) / 8;
    header->bufferedBytes = decoder->cinfo.src->bytes_in_buffer;
    header->components = decoder->cinfo.num_components;
    header->cmyk =
        decoder->cinfo.jpeg_color_space == JCS_CMYK || decoder->cinfo.jpeg_color_space == JCS_YCCK;
    header->invertedCmyk = decoder->cinfo.saw_Adobe_marker != 0;
    // libjpeg checks the chunks' numbering and joins them; a gap or a duplicate gives none.
    unsigned iccSize = 0;
    if (jpeg_read_icc_profile(&decoder->cinfo, &decoder->iccProfile, &iccSize)) {
        header->iccProfile = decoder->iccProfile;
        header->iccProfileSize = iccSize;
    }
    for (auto* marker = decoder->cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (IsExif(marker)) {
            header->exif = marker->data;
            header->exifSize = marker->data_length;
            break;
        }
    }
    return IMG_ERR_NONE;
}

int StartDecoding(JpegDecoder* decoder, unsigned eighths) {
    if (setjmp(decoder->error.escape)) return decoder->error.code;
    j_decompress_ptr cinfo = &decoder->cinfo;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : kRgbOutput;
    // Scaled decoding runs a smaller inverse DCT per block: the reduced picture costs little
    // more than reading the file.
    cinfo->scale_num = eighths;
    cinfo->scale_denom = 8;
    jpeg_start_decompress(cinfo);
    decoder->started = true;
    if (uint64_t{cinfo->output_width} * 8 != uint64_t{cinfo->image_width} * eighths ||
        uint64_t{cinfo->output_height} * 8 != uint64_t{cinfo->image_height} * eighths ||
        cinfo->output_components != (cmyk ? 4 : 3)) {
        return IMG_ERR_BAD_JPEG;
    }
    return IMG_ERR_NONE;
}

int DecodePixels(JpegDecoder* decoder, uint8_t* rgb, const RowProgress* progress, unsigned eighths,
                 const colour::CmykConverter* converter) {
    {
        const j_decompress_ptr cinfo = &decoder->cinfo;
        const bool cmyk =
            cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
        if (cmyk && converter == nullptr) return IMG_ERR_INTERNAL;
    }
    if (!decoder->started) {
        if (const int code = StartDecoding(decoder, eighths); code != IMG_ERR_NONE) return code;
    }
    if (setjmp(decoder->error.escape)) return decoder->error.code;
    j_decompress_ptr cinfo = &decoder->cinfo;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const unsigned width = cinfo->output_width;
    const unsigned height = cinfo->output_height;
    const size_t stride = size_t{width} * 3;

    // CMYK goes through a band of libjpeg's own memory (freed with the decoder); every other
    // colour space is converted by libjpeg straight into the caller's rows.
    JSAMPARRAY cmykBand = nullptr;
    if (cmyk) {
        cmykBand = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               width * 4, kRowsPerCall);
    }
    JSAMPROW rows[kRowsPerCall];
    while (cinfo->output_scanline < height) {
        const unsigned first = cinfo->output_scanline;
        const unsigned wanted = height - first < kRowsPerCall ? height - first : kRowsPerCall;
        for (unsigned i = 0; i < wanted; ++i) rows[i] = rgb + (first + i) * stride;
        const JDIMENSION got = jpeg_read_scanlines(cinfo, cmyk ? cmykBand : rows, wanted);
        if (got == 0) return IMG_ERR_BAD_JPEG;
        if (cmyk) {
            for (unsigned i = 0; i < got; ++i) converter->Convert(cmykBand[i], rows[i], width);
        }
        if (!progress->Report(cinfo->output_scanline)) return IMG_ERR_CANCELLED;
    }
    // The rest of the file (trailing markers) cannot change the picture and is not read.
    return IMG_ERR_NONE;
}

}  // namespace

void JpegDecoderDeleter::operator()(JpegDecoder* decoder) const {
    if (decoder->created) jpeg_destroy_decompress(&decoder->cinfo);
    std::free(decoder->iccProfile);
    delete decoder;
}

JpegDecoderPtr CreateJpegDecoder(std::FILE* source) {
    JpegDecoderPtr decoder(new (std::nothrow) JpegDecoder{});
    if (!decoder) return nullptr;
    if (StartDecoder(decoder.get(), source) != IMG_ERR_NONE) return nullptr;
    return decoder;
}

int ReadJpegHeader(JpegDecoder& decoder, JpegHeader& header) {
    return ReadHeader(&decoder, &header);
}

void SetJpegBudget(JpegDecoder& decoder, const JpegHeader& header, uint64_t fileBytes) {
    const uint64_t blocks = std::max<uint64_t>(header.blocks, 1);
    const uint64_t perBlock = fileBytes / blocks;
    const uint64_t extra = perBlock > uint64_t{kMaxScans} / kScansPerBytePerBlock
                               ? uint64_t{kMaxScans}
                               : perBlock * kScansPerBytePerBlock;
    decoder.progress.maxScans =
        static_cast<int>(std::min<uint64_t>(uint64_t{kMinScans} + extra, kMaxScans));
    const uint64_t memory = fileBytes > uint64_t{kMaxLibjpegMemory} / kLibjpegMemoryPerFileByte
                                ? uint64_t{kMaxLibjpegMemory}
                                : fileBytes * kLibjpegMemoryPerFileByte;
    decoder.cinfo.mem->max_memory_to_use =
        static_cast<long>(std::clamp<uint64_t>(memory, kMinLibjpegMemory, kMaxLibjpegMemory));
}

int StartJpegDecoding(JpegDecoder& decoder, unsigned eighths) {
    return StartDecoding(&decoder, eighths);
}

int DecodeJpegPixels(JpegDecoder& decoder, uint8_t* rgb, const RowProgress& progress,
                     unsigned eighths, const colour::CmykConverter* cmyk) {
    return DecodePixels(&decoder, rgb, &progress, eighths, cmyk);
}

}  // namespace imgdll::jpeg
