// ImgEncodeBmp24, ImgEncodeBmpIndexed and their ImgWrite... forms: bottom-up BITMAPINFOHEADER
// files, rows padded to four bytes, encoded to memory; the writers replace the target with
// those bytes.
#include "codec_io/encoded_picture.h"
#include "library_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace imgdll {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Appends the low 16 bits, low byte first, whatever the byte order of the machine; higher bits of
// the value are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
// Low half first, so 3780 (0x0EC4) is stored as C4 0E 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// File header, info header and colour table.
std::vector<uint8_t> Headers(unsigned width, unsigned height, unsigned bits,
                             const ImgPaletteEntry* palette, unsigned colours, uint64_t stride) {
    const uint32_t table = colours * 4;
    // The pixels follow the table directly: 54 for a picture without a table, 14 + 40 + 1024 =
    // 1078 with 256 colours.
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + table;
    const uint64_t imageSize = stride * height;  // under 2^30 for IMG_MAX_PIXELS pictures
    std::vector<uint8_t> out;
    out.reserve(offset);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(offset + imageSize));
    Put32(out, 0);  // reserved
    Put32(out, offset);
    Put32(out, kInfoHeaderSize);
    Put32(out, width);
    Put32(out, height);  // positive: bottom-up
    Put16(out, 1);       // planes
    Put16(out, bits);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<uint32_t>(imageSize));
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, colours);
    Put32(out, 0);  // all colours important
    // With no colours the loop does not run, so the null palette passed for 24-bit pictures is
    // never read. Entries are stored blue first, with a zero fourth byte.
    for (unsigned i = 0; i < colours; ++i) {
        out.push_back(palette[i].blue);
        out.push_back(palette[i].green);
        out.push_back(palette[i].red);
        out.push_back(0);
    }
    return out;
}

// Encodes the headers, then each stored row (bottom row first) built by `fillRow`, which
// returns false when the row cannot be written (bad input). Reports progress per row.
template <typename FillRow>
ImgHandle EncodeBmp(unsigned width, unsigned height, unsigned bits, const ImgPaletteEntry* palette,
                    unsigned colours, FillRow fillRow) {
    // Rounds the row up to whole 32-bit words. Five pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes: 15 of pixels and one of padding.
    const uint64_t stride = ((uint64_t{width} * bits + 31) / 32) * 4;
    return EncodeToMemory(height, [&](std::FILE* stream, ProgressTicker& ticker) -> int {
        auto write = [stream](const std::vector<uint8_t>& bytes) {
            return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
        };
        if (!write(Headers(width, height, bits, palette, colours, stride))) {
            return IMG_ERR_FILE_WRITE;
        }
        // One buffer serves all rows. It starts as zeros and the row fillers write only pixel
        // bytes, so the padding at the end stays zero throughout.
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        for (unsigned done = 0; done < height; ++done) {
            if (!ticker.Tick(done)) return IMG_ERR_CANCELLED;
            // Stored row 0 is the bottom of the picture: a height of 3 asks for rows 2, 1 and 0. A
            // refused row ends the encoding with an error even though earlier rows have already
            // gone to the stream.
            if (!fillRow(height - 1 - done, row.data())) return IMG_ERR_BAD_PARAM;
            if (!write(row)) return IMG_ERR_FILE_WRITE;
        }
        return IMG_ERR_NONE;
    });
}

}  // namespace
}  // namespace imgdll

extern "C" {

ImgHandle ImgEncodeBmp24(const uint8_t* rgb, unsigned width, unsigned height) {
    using namespace imgdll;
    if (rgb == nullptr || width == 0 || height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    // The size is checked before any pixel is read; one that PixelBytes refuses is reported as
    // lack of memory, not as a bad parameter.
    if (!PixelBytes(width, height)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    return EncodeBmp(width, height, 24, nullptr, 0, [&](unsigned y, uint8_t* row) {
        // Source rows are tightly packed, top row first. Widening y first makes the whole product
        // size_t, so it is not limited to the range of unsigned.
        const uint8_t* src = rgb + size_t{y} * width * 3;
        for (size_t x = 0; x < width; ++x) {
            // The input is red, green, blue, but BMP stores blue first, so the outer two bytes
            // change places.
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        return true;
    });
}

ImgHandle ImgEncodeBmpIndexed(const uint8_t* indices, unsigned width, unsigned height, int bits,
                              int colours, const ImgPaletteEntry* palette) {
    using namespace imgdll;
    if (indices == nullptr || palette == nullptr || width == 0 || height == 0) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // Only the two combinations the format's users need: a full table for each depth.
    if (!((bits == 8 && colours == 256) || (bits == 4 && colours == 16))) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // The input takes one byte per pixel at either depth, even though 4-bit rows are packed when
    // stored.
    if (!PixelBytes(width, height, 1)) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    const unsigned depth = static_cast<unsigned>(bits);
    return EncodeBmp(width, height, depth, palette, static_cast<unsigned>(colours),
                     [&](unsigned y, uint8_t* row) {
                         const uint8_t* src = indices + size_t{y} * width;
                         if (depth == 8) {
                             // No range check is needed here: the table has 256 entries, so every
                             // byte value is a valid index.
                             std::copy(src, src + width, row);
                             return true;
                         }
                         // Four bits: an index over 15 cannot be stored.
                         for (size_t x = 0; x < width; ++x) {
                             if (src[x] > 15) return false;
                             // The left pixel of a pair goes in the high nibble and is assigned,
                             // not merged, which clears what the previous row left in the shared
                             // buffer. The right pixel is then merged in: indices 3 and 10 give
                             // 0x30, then 0x3A. With an odd width the last low nibble stays 0.
                             if (x % 2 == 0) {
                                 row[x / 2] = static_cast<uint8_t>(src[x] << 4);
                             } else {
                                 row[x / 2] = static_cast<uint8_t>(row[x / 2] | src[x]);
                             }
                         }
                         return true;
                     });
}

int ImgWriteBmp24(const char* file, const uint8_t* rgb, unsigned width, unsigned height) {
    // Checked first, so that a null name fails before any encoding work is done; the picture
    // arguments are left to the encoder's own checks.
    if (file == nullptr) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    return imgdll::WriteEncoded(file, ImgEncodeBmp24(rgb, width, height));
}

int ImgWriteBmpIndexed(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                       int bits, int colours, const ImgPaletteEntry* palette) {
    // As in ImgWriteBmp24, only the name is checked here; depth, colour count and palette are
    // judged by ImgEncodeBmpIndexed.
    if (file == nullptr) return imgdll::Fail(IMG_ERR_BAD_PARAM);
    return imgdll::WriteEncoded(
        file, ImgEncodeBmpIndexed(indices, width, height, bits, colours, palette));
}

}  // extern "C"
