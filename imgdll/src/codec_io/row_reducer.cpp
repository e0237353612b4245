/*
 * Shrinks decoded RGB pictures by averaging square blocks of pixels, keeping 32-bit channel sums
 * until a block is complete. RowReducer works block by block: after Begin, rows go in through Row
 * and Done or through Add, and the last row of a block turns the sums into one output row.
 * BlockSums keeps sums for the whole reduced picture and divides only in Finish, so its input
 * order is free. At factor 1 RowReducer skips the sums and rows land in the picture itself.
 */
#include "codec_io/row_reducer.h"

#include "library_state.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace imgdll {

unsigned ReductionFactor(unsigned width, unsigned height, unsigned minLongSide) {
    // A factor divides both sides exactly when it divides their gcd. For 6000 x 4000 and a
    // minLongSide of 1000 the gcd is 2000; 5 leaves 1200 and the next divisor, 8, only 750, so the
    // result is 5.
    const unsigned common = std::gcd(width, height);
    const unsigned longSide = std::max(width, height);
    unsigned best = 1;
    // Divisors come in pairs (d, common / d); d stays below 2^16.
    for (unsigned d = 1; uint64_t{d} * d <= common; ++d) {
        if (common % d != 0) continue;
        for (const unsigned k : {d, common / d}) {
            if (k > best && k <= kMaxReductionFactor && longSide / k >= minLongSide) best = k;
        }
    }
    return best;
}

int RowReducer::Begin(unsigned width, unsigned height, unsigned factor) {
    // A reduced read accepts exactly the pictures a full one does.
    if (!PixelBytes(width, height) || factor == 0 || width % factor != 0 || height % factor != 0) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    m_width = width;
    m_factor = factor;
    m_outWidth = width / factor;
    m_outHeight = height / factor;
    m_rowsInBlock = 0;
    m_pixels = NewRgbHandle(m_outWidth, m_outHeight);
    if (!m_pixels) return IMG_ERR_NO_MEMORY;
    if (factor == 1) return IMG_ERR_NONE;
    m_row.reset(new (std::nothrow) uint8_t[size_t{width} * 3]);
    // The trailing parentheses zero the sums, which Accumulate only ever adds to.
    m_sums.reset(new (std::nothrow) uint32_t[size_t{m_outWidth} * 3]());
    if (!m_row || !m_sums) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

uint8_t* RowReducer::Row(unsigned y) {
    if (m_factor == 1) return HandleBytes(m_pixels) + size_t{y} * m_width * 3;
    // Above factor 1 every y shares this one buffer, so Done must consume a row before the next is
    // written.
    return m_row.get();
}

void RowReducer::Done(unsigned y) {
    if (m_factor == 1) return;
    Accumulate(m_row.get());
    // Any row of a block gives the same output row, so bottom-up order works too: at factor 4,
    // rows 7, 6, 5, 4 end with 4 / 4 = 1.
    if (++m_rowsInBlock == m_factor) EmitBlockRow(y / m_factor);
}

void RowReducer::Add(unsigned y, const uint8_t* rgb) {
    if (m_factor == 1) {
        std::memcpy(Row(y), rgb, size_t{m_width} * 3);
        return;
    }
    Accumulate(rgb);
    if (++m_rowsInBlock == m_factor) EmitBlockRow(y / m_factor);
}

void RowReducer::Accumulate(const uint8_t* rgb) {
    uint32_t* sum = m_sums.get();
    for (unsigned x = 0; x < m_outWidth; ++x, sum += 3) {
        uint32_t r = 0, g = 0, b = 0;
        // Begin made the width a multiple of the factor, so the two loops read exactly one full
        // row.
        for (unsigned i = 0; i < m_factor; ++i, rgb += 3) {
            r += rgb[0];
            g += rgb[1];
            b += rgb[2];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
    }
}

void RowReducer::EmitBlockRow(unsigned outRow) {
    // factor^2 * 255 plus half of factor^2 stays below 2^32 for factors up to 4096.
    const uint32_t count = m_factor * m_factor;
    const size_t samples = size_t{m_outWidth} * 3;
    uint8_t* out = HandleBytes(m_pixels) + size_t{outRow} * samples;
    uint32_t* sums = m_sums.get();
    for (size_t i = 0; i < samples; ++i) {
        // Adding half the count rounds to nearest: at factor 2, a sum of 10 gives (10 + 2) / 4 =
        // 3.
        out[i] = static_cast<uint8_t>((sums[i] + count / 2) / count);
        // The next block starts from zero in the same buffer.
        sums[i] = 0;
    }
    m_rowsInBlock = 0;
}

int BlockSums::Begin(unsigned width, unsigned height, unsigned factor) {
    if (!PixelBytes(width, height) || factor < 2 || width % factor != 0 || height % factor != 0) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    m_factor = factor;
    m_outWidth = width / factor;
    m_outHeight = height / factor;
    // Within IMG_MAX_PIXELS / 4, so the count cannot overflow.
    m_sums.reset(new (std::nothrow) uint32_t[size_t{m_outWidth} * m_outHeight * 3]());
    if (!m_sums) {
        Fail(IMG_ERR_NO_MEMORY);
        return IMG_ERR_NO_MEMORY;
    }
    return IMG_ERR_NONE;
}

void BlockSums::AddRow(unsigned y, const uint8_t* rgb) {
    uint32_t* sum = m_sums.get() + size_t{y / m_factor} * m_outWidth * 3;
    for (unsigned x = 0; x < m_outWidth; ++x, sum += 3) {
        for (unsigned i = 0; i < m_factor; ++i, rgb += 3) {
            sum[0] += rgb[0];
            sum[1] += rgb[1];
            sum[2] += rgb[2];
        }
    }
}

UniqueHandle BlockSums::Finish() {
    UniqueHandle pixels = NewRgbHandle(m_outWidth, m_outHeight);
    if (!pixels) return nullptr;
    const uint32_t count = m_factor * m_factor;
    const size_t samples = size_t{m_outWidth} * m_outHeight * 3;
    uint8_t* out = HandleBytes(pixels);
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<uint8_t>((m_sums[i] + count / 2) / count);
    }
    // Adding more pixels after this needs a new Begin.
    m_sums.reset();
    return pixels;
}

UniqueHandle ReduceWholePicture(UniqueHandle full, unsigned width, unsigned height,
                                unsigned factor) {
    if (factor == 1) return full;
    RowReducer rows;
    // The full picture stays allocated while the reduced one is filled, so both are in memory at
    // once.
    if (rows.Begin(width, height, factor) != IMG_ERR_NONE) return nullptr;
    const uint8_t* pixels = HandleBytes(full);
    for (unsigned y = 0; y < height; ++y) rows.Add(y, pixels + size_t{y} * width * 3);
    return rows.Release();
}

}  // namespace imgdll
