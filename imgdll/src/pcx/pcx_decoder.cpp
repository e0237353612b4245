#include "pcx/pcx_decoder.h"

#include "codec_io/byte_view.h"
#include "codec_io/indexed_rows.h"
#include "codec_io/row_reducer.h"
#include "codec_io/with_progress.h"
#include "library_state.h"

#include <algorithm>
#include <array>
#include <vector>

namespace imgdll::pcx {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kVgaPaletteSize = 769;  // 0x0C marker and 256 RGB entries
constexpr unsigned kMaxRunLength = 63;

using Palette = std::array<RgbColour, 256>;

// The 16 colours of the CGA/EGA text palette, also the default EGA palette.
constexpr std::array<RgbColour, 16> kEgaColours = {{{0x00, 0x00, 0x00},
                                                    {0x00, 0x00, 0xAA},
                                                    {0x00, 0xAA, 0x00},
                                                    {0x00, 0xAA, 0xAA},
                                                    {0xAA, 0x00, 0x00},
                                                    {0xAA, 0x00, 0xAA},
                                                    {0xAA, 0x55, 0x00},
                                                    {0xAA, 0xAA, 0xAA},
                                                    {0x55, 0x55, 0x55},
                                                    {0x55, 0x55, 0xFF},
                                                    {0x55, 0xFF, 0x55},
                                                    {0x55, 0xFF, 0xFF},
                                                    {0xFF, 0x55, 0x55},
                                                    {0xFF, 0x55, 0xFF},
                                                    {0xFF, 0xFF, 0x55},
                                                    {0xFF, 0xFF, 0xFF}}};

struct Header {
    unsigned version = 0;
    bool rle = false;
    unsigned bits = 0;
    unsigned planes = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned bytesPerLine = 0;
};

int ReadHeader(const ByteView& bytes, Header& h) {
    if (!bytes.Has(0, kHeaderSize) || bytes.U8(0) != 0x0A) return IMG_ERR_FILE_READ;
    h.version = bytes.U8(1);
    const unsigned encoding = bytes.U8(2);
    if (encoding > 1) return IMG_ERR_FILE_READ;
    h.rle = encoding == 1;
    h.bits = bytes.U8(3);
    const unsigned xMin = bytes.U16(4), yMin = bytes.U16(6);
    const unsigned xMax = bytes.U16(8), yMax = bytes.U16(10);
    if (xMax < xMin || yMax < yMin) return IMG_ERR_FILE_READ;
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    h.planes = bytes.U8(65);
    h.bytesPerLine = bytes.U16(66);

    const bool supported = (h.bits == 1 && h.planes >= 1 && h.planes <= 4) ||
                           (h.bits == 2 && h.planes == 1) || (h.bits == 4 && h.planes == 1) ||
                           (h.bits == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4));
    if (!supported) return IMG_ERR_FILE_READ;
    if (uint64_t{h.width} * h.height > IMG_MAX_PIXELS) return IMG_ERR_NO_MEMORY;
    // Every plane line must hold the picture's width (odd counts occur and are accepted).
    if (uint64_t{h.bytesPerLine} * 8 < uint64_t{h.width} * h.bits) return IMG_ERR_FILE_READ;
    return IMG_ERR_NONE;
}

// The R G B bytes at `at`, as the header's and the VGA palette store them.
RgbColour StoredColour(const ByteView& bytes, size_t at) {
    return {bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2)};
}

// CGA four-colour mode. Later Paintbrush versions store the four colours as RGB in the header
// (recognised by every byte being a CGA level, 0x00/0x55/0xAA/0xFF, and not all zero). Earlier
// ones store the background colour in the first byte's high nibble and select the palette in
// the fourth byte (bit 6: cyan/magenta/white instead of green/red/brown; bit 5: intensity).
Palette CgaPalette(const ByteView& bytes) {
    Palette palette{};
    bool literal = true, any = false;
    for (size_t i = 16; i < 16 + 12; ++i) {
        literal = literal && bytes.U8(i) % 0x55 == 0;
        any = any || bytes.U8(i) != 0;
    }
    if (literal && any) {
        for (unsigned i = 0; i < 4; ++i) {
            palette[i] = StoredColour(bytes, 16 + 3 * i);
        }
        return palette;
    }
    palette[0] = kEgaColours[bytes.U8(16) >> 4];
    const unsigned control = bytes.U8(19);
    const bool cyanMagenta = (control & 0x40) != 0;
    const unsigned bright = (control & 0x20) != 0 ? 8 : 0;
    const std::array<unsigned, 3> colours =
        cyanMagenta ? std::array<unsigned, 3>{3, 5, 7} : std::array<unsigned, 3>{2, 4, 6};
    for (unsigned i = 0; i < 3; ++i) palette[i + 1] = kEgaColours[colours[i] + bright];
    return palette;
}

Palette ChoosePalette(const ByteView& bytes, const Header& h, bool& hasVgaPalette) {
    Palette palette{};
    hasVgaPalette = false;
    const unsigned indexBits = h.bits * (h.bits == 8 ? 1 : h.planes);
    if (h.bits == 8 && h.planes == 1) {
        const size_t size = bytes.size();
        if (size >= kHeaderSize + kVgaPaletteSize && bytes.U8(size - kVgaPaletteSize) == 0x0C) {
            hasVgaPalette = true;
            const size_t at = size - kVgaPaletteSize + 1;
            for (unsigned i = 0; i < 256; ++i) {
                palette[i] = StoredColour(bytes, at + 3 * i);
            }
        } else {
            for (unsigned i = 0; i < 256; ++i) {
                const auto v = static_cast<uint8_t>(i);
                palette[i] = RgbColour{v, v, v};
            }
        }
    } else if (indexBits == 1) {
        palette[1] = RgbColour{255, 255, 255};
    } else if (h.bits == 2) {
        palette = CgaPalette(bytes);
    } else if (indexBits <= 4) {
        if (h.version == 3) {
            std::copy(kEgaColours.begin(), kEgaColours.end(), palette.begin());
        } else {
            for (unsigned i = 0; i < 16; ++i) {
                palette[i] = StoredColour(bytes, 16 + 3 * i);
            }
        }
    }
    return palette;
}

// Expands the RLE (or stored) stream one scan line (all planes) at a time; a run may cross
// from one line into the next.
class ScanLineReader {
public:
    ScanLineReader(std::span<const uint8_t> data, bool rle) : m_data(data), m_rle(rle) {}

    bool Next(std::vector<uint8_t>& line) {
        for (uint8_t& out : line) {
            while (m_run == 0) {  // an empty run (0xC0) is skipped
                if (m_pos >= m_data.size()) return false;
                const uint8_t byte = m_data[m_pos++];
                if (m_rle && byte >= 0xC0) {
                    if (m_pos >= m_data.size()) return false;
                    m_run = byte & 0x3F;
                    m_value = m_data[m_pos++];
                } else {
                    m_run = 1;
                    m_value = byte;
                }
            }
            out = m_value;
            --m_run;
        }
        return true;
    }
    // How far into the data the lines read so far reach.
    size_t position() const { return m_pos; }

private:
    std::span<const uint8_t> m_data;
    bool m_rle;
    size_t m_pos = 0;
    unsigned m_run = 0;
    uint8_t m_value = 0;
};

void ConvertLine(const Header& h, const Palette& palette, const std::vector<uint8_t>& line,
                 uint8_t* out) {
    const size_t bpl = h.bytesPerLine;
    if (h.bits == 8 && h.planes >= 3) {
        for (size_t x = 0; x < h.width; ++x) {
            out[3 * x] = line[x];
            out[3 * x + 1] = line[bpl + x];
            out[3 * x + 2] = line[2 * bpl + x];
        }
        return;
    }
    PaletteToRgb(
        palette, h.width,
        [&](size_t x) -> unsigned {
            if (h.bits == 8) return line[x];
            if (h.planes == 1) return PackedIndex(line.data(), x, h.bits);
            // One bit per plane, plane 0 the lowest bit of the index.
            const unsigned shift = 7 - static_cast<unsigned>(x % 8);
            unsigned index = 0;
            for (unsigned p = 0; p < h.planes; ++p) {
                index |= ((line[p * bpl + x / 8] >> shift) & 1u) << p;
            }
            return index;
        },
        out);
}

}  // namespace

int DecodePcx(std::span<const uint8_t> file, RgbImage& image, bool reportProgress,
              unsigned minLongSide, FileBytes* source) {
    const ByteView bytes(file);
    Header h;
    if (const int code = ReadHeader(bytes, h); code != IMG_ERR_NONE) return code;
    bool hasVgaPalette = false;
    const Palette palette = ChoosePalette(bytes, h, hasVgaPalette);

    const size_t dataEnd = hasVgaPalette ? bytes.size() - kVgaPaletteSize : bytes.size();
    const std::span<const uint8_t> data = file.subspan(kHeaderSize, dataEnd - kHeaderSize);
    // A file too short for its picture, even at the best compression, is refused before the
    // picture is allocated.
    const uint64_t lineBytes = uint64_t{h.bytesPerLine} * h.planes;
    const uint64_t needed = lineBytes * h.height;
    if ((h.rle ? uint64_t{data.size()} * kMaxRunLength : data.size()) < needed) {
        return IMG_ERR_FILE_READ;
    }

    RowReducer pixels;
    if (pixels.Begin(h.width, h.height, ReductionFactor(h.width, h.height, minLongSide)) !=
        IMG_ERR_NONE) {
        return IMG_ERR_NO_MEMORY;
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    ScanLineReader reader(data, h.rle);
    if (const int code =
            WithProgressIf(reportProgress, h.height,
                           [&](ProgressTicker* ticker) -> int {
                               for (unsigned y = 0; y < h.height; ++y) {
                                   if (ticker != nullptr && !ticker->Tick(y))
                                       return IMG_ERR_CANCELLED;
                                   if (!reader.Next(line)) return IMG_ERR_FILE_READ;
                                   ConvertLine(h, palette, line, pixels.Row(y));
                                   pixels.Done(y);
                                   // The palette at the end was read first; the lines only move
                                   // forward.
                                   if (source != nullptr)
                                       source->ReleaseBefore(kHeaderSize + reader.position());
                               }
                               return IMG_ERR_NONE;
                           });
        code != IMG_ERR_NONE) {
        return code;
    }
    image.width = pixels.width();
    image.height = pixels.height();
    image.pixels = pixels.Release();
    return IMG_ERR_NONE;
}

}  // namespace imgdll::pcx
