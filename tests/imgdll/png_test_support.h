// libpng used directly by the tests: an independent decoding that lets libpng do nothing but
// deinterlace and converts the raw samples itself, and a reader of written files' headers;
// and a plain lister of a file's chunks.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace codec_test {

struct RawPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette image
    bool hasTrnsColour = false;
    png_color_16 trnsColour{};
    std::vector<std::vector<png_byte>> rows;  // raw, deinterlaced, packed as in the file
};

namespace detail {
[[noreturn]] inline void PngJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void PngQuiet(png_structp, png_const_charp) {}

// No C++ object of this frame lives across setjmp; `raw` is filled through a pointer.
inline bool ReadRaw(std::FILE* file, png_structp png, png_infop info, RawPng* raw) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int compression = 0, filter = 0;
    png_get_IHDR(png, info, &raw->width, &raw->height, &raw->bitDepth, &raw->colourType,
                 &raw->interlace, &compression, &filter);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
        raw->palette.assign(palette, palette + paletteSize);
    }
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    if (png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0) {
        if (raw->colourType == PNG_COLOR_TYPE_PALETTE) {
            raw->paletteAlpha.assign(transAlpha, transAlpha + transCount);
        } else if (transColour != nullptr) {
            raw->hasTrnsColour = true;
            raw->trnsColour = *transColour;
        }
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    raw->rows.assign(raw->height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto& row : raw->rows) pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    return true;
}
}  // namespace detail

inline std::optional<RawPng> ReadRawPng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngJump, detail::PngQuiet);
    png_infop info = png_create_info_struct(png);
    RawPng raw;
    const bool ok = detail::ReadRaw(file, png, info, &raw);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return raw;
}

// The sample `index` of a row packed at `depth` bits.
inline unsigned RawSample(const std::vector<png_byte>& row, size_t index, int depth) {
    if (depth == 16) return (unsigned{row[index * 2]} << 8) | row[index * 2 + 1];
    if (depth == 8) return row[index];
    const size_t bit = index * static_cast<size_t>(depth);
    const unsigned shift = 8 - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// The expected R G B of a PNG: samples scaled to 8 bits, palette indices past PLTE black,
// alpha (channel or tRNS) composited over white; no gamma correction.
inline std::vector<uint8_t> ExpectedRgbOverWhite(const RawPng& png) {
    const int channelsByType[7] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsByType[png.colourType];
    const double maxValue = std::pow(2.0, png.bitDepth) - 1;
    auto to8 = [&](unsigned v) { return static_cast<double>(v) * 255.0 / maxValue; };
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{png.width} * png.height * 3);
    for (const auto& row : png.rows) {
        for (size_t x = 0; x < png.width; ++x) {
            unsigned raw[4] = {0, 0, 0, 0};
            for (int c = 0; c < channels; ++c)
                raw[c] = RawSample(row, x * channels + c, png.bitDepth);
            double r = 0, g = 0, b = 0, a = 255;
            switch (png.colourType) {
                case PNG_COLOR_TYPE_GRAY:
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    r = g = b = to8(raw[0]);
                    if (png.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) a = to8(raw[1]);
                    if (png.hasTrnsColour && raw[0] == png.trnsColour.gray) a = 0;
                    break;
                case PNG_COLOR_TYPE_RGB:
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    r = to8(raw[0]), g = to8(raw[1]), b = to8(raw[2]);
                    if (png.colourType == PNG_COLOR_TYPE_RGB_ALPHA) a = to8(raw[3]);
                    if (png.hasTrnsColour && raw[0] == png.trnsColour.red &&
                        raw[1] == png.trnsColour.green && raw[2] == png.trnsColour.blue) {
                        a = 0;
                    }
                    break;
                case PNG_COLOR_TYPE_PALETTE:
                    if (raw[0] < png.palette.size()) {
                        r = png.palette[raw[0]].red;
                        g = png.palette[raw[0]].green;
                        b = png.palette[raw[0]].blue;
                    }
                    if (raw[0] < png.paletteAlpha.size()) a = png.paletteAlpha[raw[0]];
                    break;
                default: break;
            }
            for (double c : {r, g, b}) {
                rgb.push_back(static_cast<uint8_t>(std::lround(c * a / 255.0 + 255.0 - a)));
            }
        }
    }
    return rgb;
}

struct PngChunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crcMatches = false;
};

// The chunks of PNG bytes from `offset` on (8: just after the signature) as they stand, CRCs
// checked; a chunk cut short ends the list as one of type "cut".
inline std::vector<PngChunk> ParsePngChunks(const std::vector<uint8_t>& bytes, size_t offset = 8) {
    const auto bigEndian = [](const uint8_t* b) {
        return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    };
    std::vector<PngChunk> chunks;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 12 || bigEndian(&bytes[offset]) > bytes.size() - offset - 12) {
            chunks.push_back({"cut", {}, false});
            break;
        }
        const size_t length = bigEndian(&bytes[offset]);
        const uint8_t* type = &bytes[offset + 4];
        PngChunk chunk{std::string(type, type + 4),
                       std::vector<uint8_t>(type + 4, type + 4 + length), false};
        chunk.crcMatches =
            crc32(0, type, static_cast<uInt>(length + 4)) == bigEndian(type + 4 + length);
        chunks.push_back(std::move(chunk));
        offset += 12 + length;
    }
    return chunks;
}

}  // namespace codec_test
