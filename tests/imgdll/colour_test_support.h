// Fixtures for the colour-management tests: pictures carrying an ICC profile written with
// libjpeg, libpng and libtiff, small profiles made with lcms2, the samples as a file stores them,
// and transicc (liblcms2-utils) as the independent reference.
#pragma once

#include "codec_test_support.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>

namespace codec_test {

inline const fs::path kColordProfiles = "/usr/share/color/icc/colord";
inline const fs::path kTransicc = "/usr/bin/transicc";

// ---- Writing pictures ---------------------------------------------------------------------

struct ColourJpeg {
    unsigned width = 0, height = 0;
    int components = 3;                  // 1 grey, 3 RGB, 4 CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN;  // JCS_YCCK to store CMYK as YCCK
    std::vector<uint8_t> samples;        // rows of `components` bytes a pixel
    std::vector<uint8_t> profile;        // APP2 ICC_PROFILE chunks when not empty
};

inline void WriteColourJpeg(const fs::path& path, const ColourJpeg& f) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = f.width;
    cinfo.image_height = f.height;
    cinfo.input_components = f.components;
    cinfo.in_color_space = f.components == 1   ? JCS_GRAYSCALE
                           : f.components == 4 ? JCS_CMYK
                                               : JCS_RGB;
    jpeg_set_defaults(&cinfo);  // CMYK: stored with an Adobe marker, inverted
    if (f.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, f.stored);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!f.profile.empty()) {
        jpeg_write_icc_profile(&cinfo, f.profile.data(), static_cast<unsigned>(f.profile.size()));
    }
    const size_t stride = size_t{f.width} * f.components;
    while (cinfo.next_scanline < f.height) {
        JSAMPROW row = const_cast<JSAMPROW>(&f.samples[cinfo.next_scanline * stride]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// The samples a JPEG stores, as plain libjpeg decodes them: grey, R G B, or C M Y K as stored
// (inverted when Adobe wrote them).
inline std::vector<uint8_t> StoredJpegSamples(const fs::path& path) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return {};
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_YCCK || cinfo.jpeg_color_space == JCS_CMYK) {
        cinfo.out_color_space = JCS_CMYK;
    } else if (cinfo.jpeg_color_space != JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t{cinfo.output_width} * cinfo.output_components;
    std::vector<uint8_t> samples(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &samples[cinfo.output_scanline * stride];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return samples;
}

struct ColourPng {
    unsigned width = 0, height = 0;
    bool grey = false;
    bool sixteenBits = false;      // each 8-bit sample v written as v * 257
    std::vector<uint8_t> samples;  // 8-bit rows, 1 or 3 bytes a pixel
    std::vector<uint8_t> profile;  // iCCP when not empty
};

inline void WriteColourPng(const fs::path& path, const ColourPng& f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, f.sixteenBits ? 16 : 8,
                 f.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // libpng refuses some damaged profiles itself; it is then written without one.
    png_set_benign_errors(png, 1);
    if (!f.profile.empty()) {
        png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE, f.profile.data(),
                     static_cast<png_uint_32>(f.profile.size()));
    }
    png_write_info(png, info);
    const size_t channels = f.grey ? 1 : 3;
    std::vector<uint8_t> row(f.width * channels * 2);
    for (unsigned y = 0; y < f.height; ++y) {
        const uint8_t* in = &f.samples[y * f.width * channels];
        for (size_t i = 0; i < f.width * channels; ++i) {
            if (f.sixteenBits) {
                row[2 * i] = row[2 * i + 1] = in[i];  // v * 257, big-endian
            } else {
                row[i] = in[i];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// ---- Profiles ------------------------------------------------------------------------------

inline std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A grey profile of gamma 1.0, so mid grey comes out much lighter in sRGB.
inline std::vector<uint8_t> LinearGreyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return SavedProfile(profile);
}

// A CMYK input profile unlike the suite's: a 9-point table of the colours of
// the product of inverse inks, taken as sRGB.
inline std::vector<uint8_t> CornerCmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(
        table,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> int {
            const double k = 1 - in[3] / 65535.0;
            const double rgb[3] = {(1 - in[0] / 65535.0) * k, (1 - in[1] / 65535.0) * k,
                                   (1 - in[2] / 65535.0) * k};
            cmsCIELab colour;
            cmsDoTransform(cargo, rgb, &colour, 1);
            cmsFloat2LabEncoded(out, &colour);
            return 1;
        },
        toLab, 0);
    cmsDeleteTransform(toLab);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsLinkTag(profile, cmsSigAToB1Tag, cmsSigAToB0Tag);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    return SavedProfile(profile);
}

// ---- The reference -------------------------------------------------------------------------

// transicc's sRGB colours, rounded and clipped to 0..255, for `inputs` (one colour each: R G B
// or grey in 0..255, C M Y K in percent) through `profile`, converted as the library converts
// (relative colorimetric, black-point compensation). `dir` holds its input and output.
inline std::vector<std::array<int, 3>> TransiccSrgb(
    const fs::path& dir, const fs::path& profile, const std::vector<std::vector<double>>& inputs) {
    const fs::path in = dir / "transicc-in.txt", out = dir / "transicc-out.txt";
    {
        std::ofstream lines(in);
        for (const auto& colour : inputs) {
            for (const double value : colour) lines << value << ' ';
            lines << '\n';
        }
    }
    const std::string command = kTransicc.string() + " -n -t1 -b -i'" + profile.string() +
                                "' -o'*sRGB' < '" + in.string() + "' > '" + out.string() +
                                "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<std::array<int, 3>> colours;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream numbers(line);
        std::array<double, 3> value{};
        if (!(numbers >> value[0] >> value[1] >> value[2])) continue;
        std::array<int, 3> rounded{};
        for (int i = 0; i < 3; ++i) {
            rounded[i] = static_cast<int>(std::lround(std::clamp(value[i], 0.0, 255.0)));
        }
        colours.push_back(rounded);
    }
    return colours;
}

}  // namespace codec_test
