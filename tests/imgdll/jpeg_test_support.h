// libjpeg used directly by the tests: fixtures written with chosen markers, and an independent
// decoding to compare the library's results with.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace codec_test {

struct JpegFixtureOptions {
    int quality = 95;
    bool progressive = false;
    bool optimize = false;
    std::vector<uint8_t> app1;  // written as an APP1 segment when not empty
};

// Encodes R G B rows with libjpeg; aborts the test process on a libjpeg error (never expected
// for these fixtures).
inline std::vector<uint8_t> EncodeJpegFixture(const std::vector<uint8_t>& rgb, unsigned width,
                                              unsigned height,
                                              const JpegFixtureOptions& options = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!options.app1.empty()) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.app1.data(),
                          static_cast<unsigned>(options.app1.size()));
    }
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t{cinfo.next_scanline} * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

struct JpegFacts {
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
    bool progressive = false;
    bool multipleScans = false;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    int lumaHSampling = 0;
    int lumaVSampling = 0;
    std::vector<uint8_t> rgb;  // decoded as JCS_RGB (only when asked)
};

namespace detail {
struct JumpingError {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};
[[noreturn]] inline void Jump(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingError*>(cinfo->err)->escape, 1);
}
inline void Quiet(j_common_ptr, int) {}

// No C++ objects live in this frame across setjmp; the output vector is filled through a
// pointer and sized before any libjpeg call that can fail.
inline bool ReadFacts(std::FILE* file, JpegFacts* facts, bool decode, jpeg_decompress_struct* cinfo,
                      JumpingError* error) {
    cinfo->err = jpeg_std_error(&error->pub);
    error->pub.error_exit = Jump;
    error->pub.emit_message = Quiet;
    jpeg_create_decompress(cinfo);
    if (setjmp(error->escape)) return false;
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    facts->width = cinfo->image_width;
    facts->height = cinfo->image_height;
    facts->components = cinfo->num_components;
    facts->progressive = cinfo->progressive_mode != 0;
    facts->multipleScans = jpeg_has_multiple_scans(cinfo) != 0;
    facts->colourSpace = cinfo->jpeg_color_space;
    facts->lumaHSampling = cinfo->comp_info[0].h_samp_factor;
    facts->lumaVSampling = cinfo->comp_info[0].v_samp_factor;
    if (!decode) return true;
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    facts->rgb.resize(size_t{cinfo->output_width} * cinfo->output_height * 3);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = &facts->rgb[size_t{cinfo->output_scanline} * cinfo->output_width * 3];
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}
}  // namespace detail

// Header facts (and, with decode, the pixels) of a JPEG file as libjpeg reads it by itself.
inline std::optional<JpegFacts> ReadJpegFacts(const std::string& path, bool decode = false) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    JpegFacts facts;
    jpeg_decompress_struct cinfo;
    detail::JumpingError error;
    const bool ok = detail::ReadFacts(file, &facts, decode, &cinfo, &error);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return facts;
}

}  // namespace codec_test
