/*
 * Turns BMP files and packed DIBs held in memory into an RGB picture. Both decoding entries share
 * one routine: it parses the header into a layout, lets the layout's coding pick the RLE or the
 * uncompressed row decoder, gathers the rows in a RowReducer and converts the colours last. A file
 * supplies the pixel offset from its file header, while a packed DIB supplies none, so the parser
 * places the bits straight after the colour table. The size query stops after the parse.
 */
#include "bmp/bmp_decoder.h"

#include "bmp/dib_layout.h"
#include "bmp/dib_pixels.h"
#include "codec_io/with_progress.h"
#include "colour/embedded_profile.h"
#include "library_state.h"

#include <climits>
#include <optional>

namespace imgdll::bmp {
namespace {

constexpr size_t kFileHeaderSize = 14;

// A BITMAPV5HEADER (124 bytes) may embed an ICC profile: bV5CSType PROFILE_EMBEDDED ("MBED"),
// with the profile's offset from the header's start and its size.
std::span<const uint8_t> EmbeddedProfile(const ByteView& bytes, size_t headerPos) {
    constexpr uint32_t kV5Header = 124, kProfileEmbedded = 0x4D424544;
    if (!bytes.Has(headerPos, kV5Header) || bytes.U32(headerPos) != kV5Header ||
        bytes.U32(headerPos + 56) != kProfileEmbedded) {
        return {};
    }
    // The sum is taken in 64 bits, so a stored offset near 2^32 cannot wrap round to a small
    // position before the bounds check.
    const uint64_t offset = uint64_t{headerPos} + bytes.U32(headerPos + 112);
    const uint32_t size = bytes.U32(headerPos + 116);
    // An absent or out-of-range profile gives an empty span, not an error, so it does not stop the
    // picture from decoding.
    if (size == 0 || !bytes.Has(offset, size)) return {};
    return bytes.Sub(static_cast<size_t>(offset), size);
}

int DecodeWithLayout(const ByteView& bytes, size_t headerPos, std::optional<uint64_t> bitsOffset,
                     RgbImage& image, bool reportProgress, unsigned minLongSide,
                     FileBytes* source) {
    DibLayout layout;
    if (const int code = ParseDibLayout(bytes, headerPos, bitsOffset, layout);
        code != IMG_ERR_NONE) {
        return code;
    }
    const bool rle = layout.coding == DibCoding::kRle8 || layout.coding == DibCoding::kRle4 ||
                     layout.coding == DibCoding::kRle24;
    const unsigned factor = ReductionFactor(layout.width, layout.height, minLongSide);
    RowReducer rows;
    if (rows.Begin(layout.width, layout.height, factor) != IMG_ERR_NONE) return IMG_ERR_NO_MEMORY;

    if (const int code =
            WithProgressIf(reportProgress, layout.height,
                           [&](ProgressTicker* ticker) {
                               return rle ? DecodeRle(bytes, layout, rows, ticker, source)
                                          : DecodeUncompressed(bytes, layout, rows, ticker, source);
                           });
        code != IMG_ERR_NONE) {
        return code;
    }

    // The size comes from the reducer, not from the layout, because a reduced picture is smaller
    // than its header says.
    image.width = rows.width();
    image.height = rows.height();
    image.pixels = rows.Release();
    // Converted once, on the picture as reduced.
    colour::ConvertToSrgb(HandleBytes(image.pixels), size_t{image.width} * image.height,
                          colour::EmbeddedColours(EmbeddedProfile(bytes, headerPos), 3));
    return IMG_ERR_NONE;
}

}  // namespace

int DecodeBmpFile(std::span<const uint8_t> file, RgbImage& image, bool reportProgress,
                  unsigned minLongSide, FileBytes* source) {
    const ByteView bytes(file);
    // "BM"; the file size and reserved (OS/2 hotspot) fields are not trusted or needed.
    if (!bytes.Has(0, kFileHeaderSize) || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') {
        return IMG_ERR_BAD_BMP;
    }
    // The field at byte 10 is the pixel offset, counted from the start of the file; the DIB header
    // follows the file header at byte 14.
    return DecodeWithLayout(bytes, kFileHeaderSize, bytes.U32(10), image, reportProgress,
                            minLongSide, source);
}

int DecodePackedDib(std::span<const uint8_t> dib, RgbImage& image, unsigned minLongSide) {
    return DecodeWithLayout(ByteView(dib), 0, std::nullopt, image, false, minLongSide, nullptr);
}

int PackedDibSize(std::span<const uint8_t> dib, unsigned& width, unsigned& height) {
    DibLayout layout;
    if (const int code = ParseDibLayout(ByteView(dib), 0, std::nullopt, layout);
        code != IMG_ERR_NONE) {
        return code;
    }
    // The outputs are written only on success; after an error the caller's values are unchanged.
    width = layout.width;
    height = layout.height;
    return IMG_ERR_NONE;
}

}  // namespace imgdll::bmp
