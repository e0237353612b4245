// Fixtures for the HEIF/AVIF tests, made in the test's own folder: PNGs written with libpng's
// simplified API and encoded by heif-enc (x265 for HEIC, aom for AVIF), or pictures encoded with
// libheif's own API where heif-enc has no option for what is needed (rotation and mirror).
#pragma once

#include "codec_test_support.h"

#include <libheif/heif.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace heif_test {

namespace fs = std::filesystem;

// Four uniform quarters, top left, top right, bottom left, bottom right.
inline constexpr std::array<std::array<uint8_t, 3>, 4> kQuarterColours{
    {{200, 40, 40}, {40, 180, 60}, {50, 60, 200}, {230, 210, 60}}};

inline std::vector<uint8_t> QuartersPicture(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const auto& colour = kQuarterColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2)];
            std::copy(colour.begin(), colour.end(), &rgb[(size_t{y} * width + x) * 3]);
        }
    }
    return rgb;
}

// An 8-bit PNG of `channels` (3: RGB, 4: RGBA) samples a pixel.
inline bool WritePng8(const fs::path& file, const std::vector<uint8_t>& pixels, unsigned width,
                      unsigned height, unsigned channels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file.string().c_str(), 0, pixels.data(), 0, nullptr) !=
           0;
}

// A 16-bit RGB (or, with `alpha`, RGBA) PNG whose samples are the 8-bit ones times 257, so
// heif-enc -b 10 makes a deep file of the same picture.
inline bool WriteDeepPng(const fs::path& file, const std::vector<uint8_t>& samples, unsigned width,
                         unsigned height, bool alpha) {
    std::vector<png_uint_16> deep(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        deep[i] = static_cast<png_uint_16>(samples[i] * 257);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) | PNG_FORMAT_FLAG_LINEAR;
    return png_image_write_to_file(&image, file.string().c_str(), 0, deep.data(), 0, nullptr) != 0;
}

inline bool WritePng16(const fs::path& file, const std::vector<uint8_t>& rgb, unsigned width,
                       unsigned height) {
    return WriteDeepPng(file, rgb, width, height, false);
}

inline bool WritePng16Rgba(const fs::path& file, const std::vector<uint8_t>& rgba, unsigned width,
                           unsigned height) {
    return WriteDeepPng(file, rgba, width, height, true);
}

inline bool HaveHeifEnc() { return codec_test::ToolInstalled("heif-enc"); }
inline bool HaveAvifEnc() { return codec_test::ToolInstalled("avifenc"); }

// heif-enc `options` png -o out; true when it succeeded.
inline bool HeifEnc(const std::string& options, const fs::path& png, const fs::path& out) {
    return codec_test::ToolAccepts("heif-enc " + options + " '" + png.string() + "' -o '" +
                                   out.string() + "'");
}

// avifenc `options` png out (libavif's encoder: heif-enc's aom path aborts on deep colour).
inline bool AvifEnc(const std::string& options, const fs::path& png, const fs::path& out) {
    return codec_test::ToolAccepts("avifenc " + options + " '" + png.string() + "' '" +
                                   out.string() + "'");
}

// Encodes RGB pixels with libheif (HEVC or AV1) at high quality, with `orientation` (EXIF
// numbering, 1-8) written as the file's rotation and mirror boxes.
inline bool EncodeOrientedHere(const fs::path& out, const std::vector<uint8_t>& rgb, unsigned width,
                               unsigned height, heif_compression_format format, int orientation) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    bool ok =
        heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 95).code == heif_error_Ok &&
        heif_image_create(static_cast<int>(width), static_cast<int>(height), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, static_cast<int>(width),
                             static_cast<int>(height), 8)
                .code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (unsigned y = 0; y < height; ++y) {
            std::copy_n(&rgb[size_t{y} * width * 3], size_t{width} * 3,
                        plane + size_t{y} * static_cast<size_t>(stride));
        }
        options->image_orientation = static_cast<heif_orientation>(orientation);
        ok = heif_context_encode_image(context, image, encoder, options, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, out.string().c_str()).code == heif_error_Ok;
    }
    heif_encoding_options_free(options);
    if (image != nullptr) heif_image_release(image);
    if (encoder != nullptr) heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// EncodeOrientedHere in a child process: x265 keeps a few kilobytes from every encoder it opens,
// which the sanitizer build would otherwise report against the test.
inline bool EncodeOriented(const fs::path& out, const std::vector<uint8_t>& rgb, unsigned width,
                           unsigned height, heif_compression_format format, int orientation) {
    const pid_t child = fork();
    if (child == 0) _exit(EncodeOrientedHere(out, rgb, width, height, format, orientation) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The largest difference of any sample.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
    }
    return most;
}

inline const uint8_t* PixelAt(const codec_test::Decoded& decoded, unsigned x, unsigned y) {
    return &decoded.rgb[(size_t{y} * decoded.width + x) * 3];
}

}  // namespace heif_test
