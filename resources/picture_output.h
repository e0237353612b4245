// What the picture generators share: a picture given by a function of (x, y) as the bytes of a
// 24-bit BMP, and a main that writes them as a C++ source (for the build) or as the BMP file
// itself (to look at it). Header-only: each generator is one small program.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace picture_output {

struct Colour {
    double r, g, b;
};

// A bottom-up 24-bit BMP of width x height; pixel(x, y) counts y from the top, channels 0-255.
inline std::vector<uint8_t> EncodeBmp24(int width, int height,
                                        const std::function<Colour(int x, int y)>& pixel) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height);
    std::vector<uint8_t> bmp;
    auto put16 = [&](uint32_t v) {
        bmp.push_back(v & 0xFF);
        bmp.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bmp.push_back('B');
    bmp.push_back('M');
    for (const uint32_t field : {54 + imageBytes, 0u, 54u, 40u, static_cast<uint32_t>(width),
                                 static_cast<uint32_t>(height)})
        put32(field);
    put16(1);
    put16(24);
    for (const uint32_t field : {0u, imageBytes, 2835u, 2835u, 0u, 0u}) put32(field);
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const Colour c = pixel(x, row);
            bmp.push_back(byte(c.b));
            bmp.push_back(byte(c.g));
            bmp.push_back(byte(c.r));
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) bmp.push_back(0);
    }
    return bmp;
}

// The source defines `const uint8_t kBuiltInPictureBmp[]` and its size in namespace `space`.
inline bool WriteSource(const char* path, const char* space, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fprintf(out,
                 "// Generated at build time: the built-in picture as BMP bytes.\n"
                 "#include <cstddef>\n#include <cstdint>\n\nnamespace %s {\n"
                 "extern const uint8_t kBuiltInPictureBmp[];\n"
                 "extern const size_t kBuiltInPictureBmpSize;\n"
                 "const uint8_t kBuiltInPictureBmp[] = {\n",
                 space);
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%u,%s", bytes[i], (i % 24 == 23) ? "\n" : "");
    std::fprintf(out, "};\nconst size_t kBuiltInPictureBmpSize = sizeof kBuiltInPictureBmp;\n}\n");
    return std::fclose(out) == 0;
}

inline bool WriteBinary(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// The generator's main: `generator out.cpp` or `generator out.bmp`.
inline int Main(int argc, char** argv, const char* space, const std::vector<uint8_t>& bmp) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s out.cpp|out.bmp\n", argc > 0 ? argv[0] : "generator");
        return 2;
    }
    const std::string path = argv[1];
    const bool isSource = path.size() > 4 && path.substr(path.size() - 4) == ".cpp";
    if (!(isSource ? WriteSource(argv[1], space, bmp) : WriteBinary(argv[1], bmp))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

}  // namespace picture_output
