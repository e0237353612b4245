// Pictures in HEIC, AVIF, WebP and JPEG XL for the programs' end-to-end tests, made from a PNG
// the test writes with the formats' own Debian tools, and the way back from a WebP or AVIF file a
// program wrote to its pixels through those tools' decoders.
#pragma once

#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "support/run_program.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

// A smooth picture whose colour tells where a pixel came from: red grows to the right, green
// downwards, blue is a slow wave. A turned, mirrored or channel-swapped result shows at once.
inline std::array<int, 3> PositionPixel(unsigned w, unsigned h, unsigned x, unsigned y) {
    return {static_cast<int>(x * 255 / (w - 1)), static_cast<int>(y * 255 / (h - 1)),
            static_cast<int>(static_cast<uint8_t>(128 + 60 * std::sin(x / 50.0)))};
}

inline std::vector<uint8_t> PositionPicture(unsigned w, unsigned h) {
    std::vector<uint8_t> rgb(size_t{w} * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const std::array<int, 3> c = PositionPixel(w, h, x, y);
            uint8_t* p = &rgb[(size_t{y} * w + x) * 3];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(c[i]);
        }
    return rgb;
}

// The colour a w x h PositionPicture shows at the centre of pixel (x, y) of its copy reduced to
// outW x outH.
inline std::array<int, 3> ReducedPositionPixel(unsigned w, unsigned h, unsigned outW, unsigned outH,
                                               unsigned x, unsigned y) {
    return PositionPixel(w, h, (2 * x + 1) * w / (2 * outW), (2 * y + 1) * h / (2 * outH));
}

struct Encoding {
    const char* extension;  // the name the encoded file gets: "photo." + extension
    const char* tool;
    std::vector<std::string> arguments;  // "IN" and "OUT" stand for the two files
};
inline void PrintTo(const Encoding& encoding, std::ostream* out) { *out << encoding.extension; }

// The four formats, each as its Debian encoder writes it from a PNG.
inline const std::array<Encoding, 4>& TodayEncodings() {
    static const std::array<Encoding, 4> encodings = {{
        {"heic", "/usr/bin/heif-enc", {"-q", "90", "-o", "OUT", "IN"}},
        {"avif", "/usr/bin/heif-enc", {"-A", "-q", "90", "-o", "OUT", "IN"}},
        {"webp", "/usr/bin/cwebp", {"-quiet", "-q", "90", "IN", "-o", "OUT"}},
        {"jxl", "/usr/bin/cjxl", {"--quiet", "-d", "1", "IN", "OUT"}},
    }};
    return encodings;
}

// Runs a tool by its full path in `folder`; true when it ended with exit code 0.
inline bool RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                    const std::filesystem::path& folder) {
    return RunProgram(tool, arguments, folder, {"PATH=/usr/bin:/bin", "HOME=" + folder.string()})
               .exitCode == 0;
}

// Writes PositionPicture(w, h) as `folder`/<stem>.png and encodes it as `folder`/<stem>.<ext>;
// returns the encoded file's path, empty when the tool failed.
inline std::filesystem::path EncodePositionPicture(const Encoding& encoding,
                                                   const std::filesystem::path& folder,
                                                   const std::string& stem, unsigned w,
                                                   unsigned h) {
    const std::filesystem::path png = folder / (stem + ".png");
    if (!ImgWritePng24(png.c_str(), PositionPicture(w, h).data(), w, h, 0, 0)) return {};
    std::filesystem::path out = folder / (stem + "." + encoding.extension);
    std::vector<std::string> arguments = encoding.arguments;
    for (std::string& a : arguments) {
        if (a == "IN") a = png.string();
        if (a == "OUT") a = out.string();
    }
    return RunTool(encoding.tool, arguments, folder) ? out : std::filesystem::path{};
}

struct DecodedPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;
    std::array<int, 3> At(unsigned x, unsigned y) const {
        const uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// A WebP or AVIF file decoded back by dwebp or heif-convert into PNG and read; empty when the
// decoder refused the file.
inline DecodedPicture DecodeWithTool(const std::filesystem::path& file) {
    const std::filesystem::path png = file.string() + ".decoded.png";
    const bool webp = file.extension() == ".webp" || file.extension() == ".WEBP";
    const bool decoded =
        webp ? RunTool("/usr/bin/dwebp", {"-quiet", file.string(), "-o", png.string()},
                       file.parent_path())
             : RunTool("/usr/bin/heif-convert", {file.string(), png.string()}, file.parent_path());
    DecodedPicture picture;
    if (!decoded) return picture;
    const imgdll::OwnedHandle handle(ImgReadPng(png.c_str(), &picture.width, &picture.height));
    const imgdll::HandleLock lock = handle.Lock();
    picture.rgb.assign(lock.begin(), lock.end());
    return picture;
}

// The signatures of the files a program writes.
inline bool IsWebpFile(const std::string& bytes) {
    return bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 &&
           bytes.compare(8, 4, "WEBP") == 0;
}
inline bool IsAvifFile(const std::string& bytes) {
    return bytes.size() > 12 && bytes.compare(4, 8, "ftypavif") == 0;
}
inline bool IsJpegFile(const std::string& bytes) {
    return bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

// Within what lossy coding at two generations leaves of a smooth picture.
inline bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 24) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace test_support
