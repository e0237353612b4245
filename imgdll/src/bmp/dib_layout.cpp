#include "bmp/dib_layout.h"

#include "imaging_library.h"

#include <algorithm>
#include <bit>

namespace imgdll::bmp {
namespace {

// BITMAPINFOHEADER compression values. OS/2 2.x headers reuse 3 and 4 for Huffman 1D and RLE24.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiJpegOrRle24 = 4,
                   kBiAlphaBitFields = 6;

// An RLE stream describes at most 255 pixels per two bytes where it codes every pixel; allow
// pictures up to this many pixels per data byte (blank areas skipped by deltas), and any
// picture up to the floor.
constexpr uint64_t kRlePixelsPerByte = 4096;
constexpr uint64_t kRleMinimumBound = uint64_t{1} << 20;

constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40, kV2Header = 52, kV3Header = 56,
                   kV4Header = 108, kV5Header = 124, kOs2MinHeader = 16, kOs2MaxHeader = 64;

bool IsContiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

struct RawHeader {
    uint32_t size = 0;
    bool core = false;  // 12-byte header: 16-bit sizes, 3-byte colour entries
    bool os2 = false;   // OS/2 2.x header: compression 3/4 mean Huffman/RLE24
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = 0, coloursUsed = 0;
    std::array<uint32_t, 4> headerMasks{};
};

int ReadRawHeader(const ByteView& bytes, size_t pos, RawHeader& h) {
    if (!bytes.Has(pos, 4)) return IMG_ERR_BAD_BMP;
    h.size = bytes.U32(pos);
    const bool known = h.size == kCoreHeader || h.size == kInfoHeader || h.size == kV2Header ||
                       h.size == kV3Header || h.size == kV4Header || h.size == kV5Header ||
                       (h.size >= kOs2MinHeader && h.size <= kOs2MaxHeader && h.size % 2 == 0);
    if (!known || !bytes.Has(pos, h.size)) return IMG_ERR_BAD_BMP;
    if (h.size == kCoreHeader) {
        h.core = true;
        h.width = bytes.U16(pos + 4);
        h.height = bytes.U16(pos + 6);
        h.planes = bytes.U16(pos + 8);
        h.bits = bytes.U16(pos + 10);
        return IMG_ERR_NONE;
    }
    h.os2 = h.size != kInfoHeader && h.size != kV2Header && h.size != kV3Header &&
            h.size != kV4Header && h.size != kV5Header;
    // Fields past the end of a short OS/2 2.x header are zero.
    auto field = [&](size_t offset) { return offset + 4 <= h.size ? bytes.U32(pos + offset) : 0u; };
    h.width = bytes.S32(pos + 4);
    h.height = bytes.S32(pos + 8);
    h.planes = bytes.U16(pos + 12);
    h.bits = bytes.U16(pos + 14);
    h.compression = field(16);
    h.coloursUsed = field(32);
    if (!h.os2 && h.size >= kV2Header) {
        h.headerMasks = {field(40), field(44), field(48), field(52)};
    }
    return IMG_ERR_NONE;
}

// Chooses the coding and bit masks; `masksAfterHeader` receives the size of a mask block that
// follows a 40-byte header.
int ChooseCoding(const RawHeader& h, DibLayout& layout, size_t& masksAfterHeader) {
    masksAfterHeader = 0;
    switch (h.compression) {
        case kBiRgb:
            layout.coding = DibCoding::kRgb;
            if (h.bits == 16) layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
            if (h.bits == 32) layout.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
            return IMG_ERR_NONE;
        case kBiRle8:
            layout.coding = DibCoding::kRle8;
            return h.bits == 8 ? IMG_ERR_NONE : IMG_ERR_BAD_BMP;
        case kBiRle4:
            layout.coding = DibCoding::kRle4;
            return h.bits == 4 ? IMG_ERR_NONE : IMG_ERR_BAD_BMP;
        case kBiJpegOrRle24:
            // Windows: an embedded JPEG, which we do not read. OS/2: RLE24.
            if (!h.os2 || h.bits != 24) return IMG_ERR_BAD_BMP;
            layout.coding = DibCoding::kRle24;
            return IMG_ERR_NONE;
        case kBiBitFields:
        case kBiAlphaBitFields:
            if (h.os2 || h.core) return IMG_ERR_BAD_BMP;  // OS/2 Huffman 1D is not read
            if (h.bits != 16 && h.bits != 32) return IMG_ERR_BAD_BMP;
            layout.coding = DibCoding::kBitFields;
            if (h.size == kInfoHeader) {
                masksAfterHeader = h.compression == kBiAlphaBitFields ? 16 : 12;
            } else {
                layout.masks = h.headerMasks;
                // Headers shorter than V3 carry no alpha mask.
                if (h.size < kV3Header) layout.masks[3] = 0;
            }
            return IMG_ERR_NONE;
        default: return IMG_ERR_BAD_BMP;  // BI_PNG and unknown codings
    }
}

}  // namespace

int ParseDibLayout(const ByteView& bytes, size_t headerPos, std::optional<uint64_t> bitsOffset,
                   DibLayout& layout) {
    layout = DibLayout{};
    RawHeader h;
    if (const int code = ReadRawHeader(bytes, headerPos, h); code != IMG_ERR_NONE) return code;

    if (h.planes != 1) return IMG_ERR_BAD_BMP;
    if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 &&
        h.bits != 32) {
        return IMG_ERR_BAD_BMP;
    }
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return IMG_ERR_BAD_BMP;
    layout.width = static_cast<unsigned>(h.width);
    layout.topDown = h.height < 0;
    layout.height = static_cast<unsigned>(h.height < 0 ? -h.height : h.height);
    layout.bits = h.bits;
    if (uint64_t{layout.width} * layout.height > IMG_MAX_PIXELS) return IMG_ERR_NO_MEMORY;

    size_t masksAfterHeader = 0;
    if (const int code = ChooseCoding(h, layout, masksAfterHeader); code != IMG_ERR_NONE) {
        return code;
    }
    const bool rle = layout.coding == DibCoding::kRle8 || layout.coding == DibCoding::kRle4 ||
                     layout.coding == DibCoding::kRle24;
    if (rle && layout.topDown) return IMG_ERR_BAD_BMP;  // top-down RLE is not allowed

    const uint64_t masksPos = uint64_t{headerPos} + h.size;
    if (masksAfterHeader != 0) {
        if (!bytes.Has(masksPos, masksAfterHeader)) return IMG_ERR_BAD_BMP;
        for (size_t i = 0; i < masksAfterHeader / 4; ++i) {
            layout.masks[i] = bytes.U32(masksPos + 4 * i);
        }
    }
    if (layout.coding == DibCoding::kBitFields) {
        const uint64_t limit = h.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (const uint32_t mask : layout.masks) {
            if (!IsContiguous(mask) || mask > limit) return IMG_ERR_BAD_BMP;
        }
    }

    // Colour table: after the header and any mask block.
    const uint64_t palettePos = masksPos + masksAfterHeader;
    const uint64_t entrySize = h.core ? 3 : 4;
    const bool paletted = h.bits <= 8;
    const uint64_t fullTable = paletted ? (uint64_t{1} << h.bits) : 0;
    // Entries stored in the file: the declared count, or the full table when it is 0.
    uint64_t stored = h.coloursUsed != 0 ? h.coloursUsed : fullTable;
    if (bitsOffset && *bitsOffset < palettePos) return IMG_ERR_BAD_BMP;
    if ((h.core || h.coloursUsed == 0) && bitsOffset) {
        // Without a count (always so in OS/2 1.x) the table runs at most up to the bits.
        stored = std::min(stored, (*bitsOffset - palettePos) / entrySize);
    }
    if (paletted) {
        // A declared table that the file cannot hold is malformed.
        if (!bytes.Has(palettePos, stored * entrySize)) return IMG_ERR_BAD_BMP;
        uint64_t used = std::min(stored, fullTable);
        if (bitsOffset) used = std::min(used, (*bitsOffset - palettePos) / entrySize);
        if (used == 0) return IMG_ERR_BAD_BMP;
        layout.paletteUsed = static_cast<unsigned>(used);
        for (unsigned i = 0; i < layout.paletteUsed; ++i) {
            const size_t at = palettePos + i * entrySize;
            layout.palette[i] = RgbColour{bytes.U8(at + 2), bytes.U8(at + 1), bytes.U8(at)};
        }
    }

    const uint64_t bitsPos = bitsOffset ? *bitsOffset : palettePos + stored * entrySize;
    if (bitsPos >= bytes.size()) return IMG_ERR_BAD_BMP;
    layout.bitsOffset = static_cast<size_t>(bitsPos);

    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (rle) {
        // RLE may leave areas blank, but not a picture thousands of times larger than what its
        // data could describe: such a file would make a few bytes allocate a huge picture.
        const uint64_t data = bytes.size() - bitsPos;
        if (pixels > std::max(kRleMinimumBound, data * kRlePixelsPerByte)) return IMG_ERR_BAD_BMP;
    } else {
        // Every stored row must be there; the last row's padding may be missing.
        const uint64_t rowBytes = (uint64_t{layout.width} * layout.bits + 7) / 8;
        const uint64_t needed = DibStride(layout) * (layout.height - 1) + rowBytes;
        if (!bytes.Has(bitsPos, needed)) return IMG_ERR_BAD_BMP;
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::bmp
