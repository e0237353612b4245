// Pictures written as PPM or PAM files, the plain inputs the field's encoders (cwebp, cjxl) take,
// so the tests can make their fixtures with them; and the block average the reduced readers are
// compared with.
#pragma once

#include "codec_test_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace codec_test {

// `samples` (width x height x channels, 1 or 2 bytes each by maxval) as PPM (3 channels) or PAM
// (4 channels, RGB_ALPHA); 16-bit samples big-endian as the formats have them.
inline void WriteNetpbm(const fs::path& file, unsigned width, unsigned height, unsigned channels,
                        unsigned maxval, const std::vector<uint16_t>& samples) {
    std::ofstream out(file, std::ios::binary);
    if (channels == 3) {
        out << "P6\n" << width << " " << height << "\n" << maxval << "\n";
    } else {
        out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH " << channels
            << "\nMAXVAL " << maxval << "\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    }
    for (const uint16_t sample : samples) {
        if (maxval > 255) out.put(static_cast<char>(sample >> 8));
        out.put(static_cast<char>(sample & 0xFF));
    }
}

// 8-bit samples widened for WriteNetpbm.
inline std::vector<uint16_t> Widened(const std::vector<uint8_t>& samples) {
    return {samples.begin(), samples.end()};
}

// A smooth picture without edges (lossy coding and chroma subsampling stay close on it): three
// ramps, R across, G down, B along the diagonal.
inline std::vector<uint8_t> SmoothPicture(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            rgb.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            rgb.push_back(static_cast<uint8_t>((x + y) * 255 / (width + height - 2)));
        }
    }
    return rgb;
}

// R G B A: the smooth picture with alpha falling from opaque at the left to clear at the right.
inline std::vector<uint8_t> GradientWithAlpha(unsigned width, unsigned height) {
    const std::vector<uint8_t> rgb = SmoothPicture(width, height);
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t{width} * height * 4);
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        rgba.insert(rgba.end(), rgb.begin() + static_cast<long>(i * 3),
                    rgb.begin() + static_cast<long>(i * 3 + 3));
        rgba.push_back(static_cast<uint8_t>(255 - (i % width) * 255 / (width - 1)));
    }
    return rgba;
}

// R G B A composited over white, rounded as the readers do.
inline std::vector<uint8_t> OverWhite(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            rgb.push_back(static_cast<uint8_t>(
                std::lround(rgba[i + c] * rgba[i + 3] / 255.0 + 255.0 - rgba[i + 3])));
        }
    }
    return rgb;
}

// The picture averaged in k x k blocks (rounded mean), as the reduced readers promise.
inline std::vector<uint8_t> BlockAverage(const std::vector<uint8_t>& rgb, unsigned width,
                                         unsigned height, unsigned k) {
    const unsigned outWidth = width / k, outHeight = height / k;
    std::vector<uint8_t> out(size_t{outWidth} * outHeight * 3);
    for (unsigned y = 0; y < outHeight; ++y) {
        for (unsigned x = 0; x < outWidth; ++x) {
            for (unsigned c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (unsigned dy = 0; dy < k; ++dy) {
                    for (unsigned dx = 0; dx < k; ++dx) {
                        sum += rgb[((size_t{y} * k + dy) * width + x * k + dx) * 3 + c];
                    }
                }
                out[(size_t{y} * outWidth + x) * 3 + c] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
        }
    }
    return out;
}

// The largest and the mean absolute difference of two equally long sample runs.
struct Difference {
    int largest = 0;
    double mean = 0;
};
inline Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return {256, 256};
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int delta = std::abs(int{a[i]} - int{b[i]});
        d.largest = std::max(d.largest, delta);
        total += delta;
    }
    d.mean = total / static_cast<double>(a.size());
    return d;
}

// Runs a tool by the full path its Debian package installs it at; false when it is missing or
// failed.
inline bool RunTool(const std::string& tool, const std::string& arguments) {
    return ToolAccepts(tool + " " + arguments);
}

inline std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace codec_test
