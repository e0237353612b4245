/*
 * Turns stripes of decoded pixels into an RGB picture. Begin allocates the picture and, for a
 * factor above 1, one 32-bit sum per output byte; Put then writes pixels directly or adds them to
 * the sums, and Finish divides the sums into the picture and gives it away. Begin must succeed
 * before Put, and Finish has to wait until no thread is still putting.
 */
#include "jxl/jxl_rows.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>

namespace imgdll::jxl {

namespace {
inline uint8_t OverWhite(unsigned colour, unsigned alpha) {
    // Alpha 255 gives the colour itself and alpha 0 gives white; black at alpha 128 gives 255 -
    // 32767 / 255 = 127.
    return static_cast<uint8_t>(255 - ((255 - colour) * alpha + 127) / 255);
}
}  // namespace

int PictureRows::Begin(unsigned width, unsigned height, unsigned factor, bool alpha) {
    m_width = width;
    m_height = height;
    m_factor = factor;
    m_alpha = alpha;
    m_pixels = NewRgbHandle(width / factor, height / factor);
    if (!m_pixels) return IMG_ERR_NO_MEMORY;
    if (factor > 1) {
        const size_t sums = m_pixels->size;
        m_sums.reset(new (std::nothrow) uint32_t[sums]());
        if (!m_sums) return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

void PictureRows::Put(size_t x, size_t y, size_t count, const uint8_t* pixels) {
    if (y >= m_height || x >= m_width) return;
    count = std::min(count, m_width - x);
    m_pixelsPut += count;
    const size_t inStep = m_alpha ? 4 : 3;
    // No lock is needed at full size, since different pixels land in different bytes.
    if (m_factor == 1) {
        uint8_t* out = HandleBytes(m_pixels) + (y * m_width + x) * 3;
        if (!m_alpha) {
            std::memcpy(out, pixels, count * 3);
            return;
        }
        for (size_t i = 0; i < count; ++i, pixels += 4, out += 3) {
            out[0] = OverWhite(pixels[0], pixels[3]);
            out[1] = OverWhite(pixels[1], pixels[3]);
            out[2] = OverWhite(pixels[2], pixels[3]);
        }
        return;
    }
    // The sums are shared by libjxl's threads: one lock per stripe, whose pixels are summed
    // block by block.
    const size_t outWidth = m_width / m_factor;
    const std::lock_guard<std::mutex> lock(m_sumsLock);
    uint32_t* sums = m_sums.get() + (y / m_factor) * outWidth * 3;
    for (size_t i = 0; i < count;) {
        const size_t block = (x + i) / m_factor;
        // The run stops at the block's right edge, counted from x: with factor 8 and x = 5, the
        // first run ends at i = 3 and the next at 11.
        const size_t end = std::min(count, (block + 1) * m_factor - x);
        uint32_t r = 0, g = 0, b = 0;
        for (; i < end; ++i, pixels += inStep) {
            if (m_alpha) {
                r += OverWhite(pixels[0], pixels[3]);
                g += OverWhite(pixels[1], pixels[3]);
                b += OverWhite(pixels[2], pixels[3]);
            } else {
                r += pixels[0];
                g += pixels[1];
                b += pixels[2];
            }
        }
        sums[block * 3] += r;
        sums[block * 3 + 1] += g;
        sums[block * 3 + 2] += b;
    }
}

void PictureRows::Restart() {
    if (m_sums) std::fill_n(m_sums.get(), m_pixels->size, 0u);
    m_pixelsPut = 0;
}

UniqueHandle PictureRows::Finish() {
    if (m_factor > 1 && m_pixels) {
        // factor^2 * 255 plus half of factor^2 stays below 2^32 for factors up to 4096.
        const uint32_t count = m_factor * m_factor;
        uint8_t* out = HandleBytes(m_pixels);
        for (size_t i = 0; i < m_pixels->size; ++i) {
            // Adding half the count rounds to nearest: four pixels summing to 10 give (10 + 2) / 4
            // = 3.
            out[i] = static_cast<uint8_t>((m_sums[i] + count / 2) / count);
        }
        m_sums.reset();
    }
    return std::move(m_pixels);
}

}  // namespace imgdll::jxl
