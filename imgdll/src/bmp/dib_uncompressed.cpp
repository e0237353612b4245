/*
 * Converts uncompressed DIB rows into RGB and hands them one at a time to a RowReducer. Pixels of
 * 16 and 32 bits go through channel scalers built from the layout's masks, and are blended over
 * white if a first pass over the picture finds nonzero alpha. The layout must be one that
 * ParseDibLayout accepted for the same bytes: the row reads here have no bounds checks and rely on
 * the parser having found every stored row present.
 */
#include "bmp/dib_pixels.h"

#include <bit>
#include <vector>

namespace imgdll::bmp {
namespace {

// Extracts one channel of a bit-field pixel and scales it to 0..255 with rounding; a zero mask
// gives 0.
class ChannelScale {
public:
    explicit ChannelScale(uint32_t mask) : m_mask(mask) {
        // Leaves m_max at 0, the mark of an absent channel. A zero mask has 32 trailing zeros, and
        // shifting a 32-bit value that far is undefined.
        if (mask == 0) return;
        m_shift = std::countr_zero(mask);
        // The largest value the channel can hold: mask 0x03E0 gives shift 5 and maximum 31.
        m_max = mask >> m_shift;
    }
    uint8_t operator()(uint32_t pixel) const {
        if (m_max == 0) return 0;
        const uint64_t value = (pixel & m_mask) >> m_shift;
        // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // 64-bit value keeps the product from overflowing even for a 32-bit wide mask.
        return static_cast<uint8_t>((value * 255 + m_max / 2) / m_max);
    }
    bool present() const { return m_max != 0; }

private:
    uint32_t m_mask = 0;
    int m_shift = 0;
    uint64_t m_max = 0;
};

// Reads a little-endian pixel of two bytes, or of four for any other size, so 24-bit pixels must
// not come through here.
uint32_t ReadPixelValue(const uint8_t* p, unsigned bytesPerPixel) {
    if (bytesPerPixel == 2) return static_cast<uint32_t>(p[0] | (p[1] << 8));
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint8_t OverWhite(uint8_t colour, uint8_t alpha) {
    // Alpha 255 returns the colour unchanged and alpha 0 gives white; the 127 rounds to nearest.
    // Black at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
    return static_cast<uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

int DecodeUncompressed(const ByteView& bytes, const DibLayout& layout, RowReducer& rows,
                       ProgressTicker* ticker, FileBytes* source) {
    const size_t stride = static_cast<size_t>(DibStride(layout));
    const size_t width = layout.width;
    const std::array<ChannelScale, 4> scale = {
        ChannelScale(layout.masks[0]), ChannelScale(layout.masks[1]), ChannelScale(layout.masks[2]),
        ChannelScale(layout.masks[3])};
    const unsigned pixelBytes = layout.bits / 8;
    auto sourceRow = [&](unsigned y) {
        const unsigned stored = layout.topDown ? y : layout.height - 1 - y;
        return bytes.data() + layout.bitsOffset + stride * stored;
    };

    // Alpha counts only when some sample is nonzero: many writers leave it all zero.
    bool alpha = false;
    // This pass must finish before the first row goes out, since one nonzero sample anywhere
    // changes how every row is blended. It also has to precede the releases below, because it
    // reads the same rows. It stops at the first nonzero sample, but an all-zero channel costs a
    // full walk.
    if (scale[3].present()) {
        for (unsigned y = 0; y < layout.height && !alpha; ++y) {
            const uint8_t* src = sourceRow(y);
            for (size_t x = 0; x < width; ++x) {
                if (scale[3](ReadPixelValue(src + x * pixelBytes, pixelBytes)) != 0) {
                    alpha = true;
                    break;
                }
            }
        }
    }

    // Rows go out in the order the file stores them (bottom-up unless topDown), so the file is
    // walked forward and what lies before the next stored row is never read again.
    for (unsigned stored = 0; stored < layout.height; ++stored) {
        if (ticker != nullptr && !ticker->Tick(stored)) return IMG_ERR_CANCELLED;
        const unsigned y = layout.topDown ? stored : layout.height - 1 - stored;
        const uint8_t* src = sourceRow(y);
        uint8_t* out = rows.Row(y);
        if (layout.bits <= 8) {
            PaletteToRgb(
                std::span(layout.palette).first(layout.paletteUsed), width,
                [&](size_t x) { return PackedIndex(src, x, layout.bits); }, out);
        } else if (layout.bits == 24) {
            for (size_t x = 0; x < width; ++x) {
                out[3 * x] = src[3 * x + 2];
                out[3 * x + 1] = src[3 * x + 1];
                out[3 * x + 2] = src[3 * x];
            }
        } else {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t value = ReadPixelValue(src + x * pixelBytes, pixelBytes);
                uint8_t r = scale[0](value), g = scale[1](value), b = scale[2](value);
                if (alpha) {
                    const uint8_t a = scale[3](value);
                    r = OverWhite(r, a);
                    g = OverWhite(g, a);
                    b = OverWhite(b, a);
                }
                out[3 * x] = r;
                out[3 * x + 1] = g;
                out[3 * x + 2] = b;
            }
        }
        rows.Done(y);
        // Comes after the conversion because src points into these bytes. The position is where
        // the next stored row starts, so nothing still to be read lies before it.
        if (source != nullptr) source->ReleaseBefore(layout.bitsOffset + stride * (stored + 1));
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::bmp
