// Where a reader puts the rows it decodes: straight into the picture at full size, or through a
// k x k box average into the picture reduced by k on both sides. A reduced read holds the reduced
// picture, one full-width row and one reduced row of sums, never the full picture.
#pragma once

#include "internal_export.h"
#include "memory_handle.h"

#include <cstdint>
#include <memory>

namespace imgdll {

// The largest factor a reduction uses: k x k sums of 8-bit samples then fit 32 bits.
inline constexpr unsigned kMaxReductionFactor = 4096;

// The largest k (at most kMaxReductionFactor) that divides both width and height and leaves
// max(width, height) / k >= minLongSide, so the reduced picture keeps the exact aspect; 1 when
// no k above 1 does (a prime side, or a long side already at most minLongSide).
IMGDLL_INTERNAL unsigned ReductionFactor(unsigned width, unsigned height, unsigned minLongSide);

class IMGDLL_INTERNAL RowReducer {
public:
    // Sets up for a width x height picture reduced by `factor` (1, or a divisor of both sides
    // from ReductionFactor). The full size must be within IMG_MAX_PIXELS, as for a full read.
    // Returns IMG_ERR_NONE, or IMG_ERR_NO_MEMORY (also recorded as the thread's last error).
    int Begin(unsigned width, unsigned height, unsigned factor);

    // Where the reader writes full-size row y (width x 3 bytes), then calls Done(y). At factor 1
    // this is the picture's own row, so a full read costs no copy. Rows come in whole blocks of
    // `factor` rows (top-down and bottom-up orders both do), each row once.
    uint8_t* Row(unsigned y);
    void Done(unsigned y);
    // The same for a row held elsewhere.
    void Add(unsigned y, const uint8_t* rgb);

    unsigned width() const { return m_outWidth; }
    unsigned height() const { return m_outHeight; }
    // The picture, once every row is in.
    UniqueHandle Release() { return std::move(m_pixels); }

private:
    void Accumulate(const uint8_t* rgb);
    void EmitBlockRow(unsigned outRow);

    unsigned m_width = 0;
    unsigned m_factor = 1;
    unsigned m_outWidth = 0;
    unsigned m_outHeight = 0;
    unsigned m_rowsInBlock = 0;
    UniqueHandle m_pixels;
    std::unique_ptr<uint8_t[]> m_row;    // one full-size row (factor above 1)
    std::unique_ptr<uint32_t[]> m_sums;  // one reduced row of channel sums
};

// The same k x k box average for pixels that arrive in any order, such as the passes of an
// interlaced file: the sums of every reduced pixel are held (12 bytes each), never the full
// picture. The result is exactly what RowReducer gives for the same pixels.
class IMGDLL_INTERNAL BlockSums {
public:
    // As RowReducer::Begin, for a factor above 1.
    int Begin(unsigned width, unsigned height, unsigned factor);

    // Pixel (x, y) of the full-size picture, 3 bytes.
    void AddPixel(unsigned x, unsigned y, const uint8_t* rgb) {
        uint32_t* sum = m_sums.get() + (size_t{y / m_factor} * m_outWidth + x / m_factor) * 3;
        sum[0] += rgb[0];
        sum[1] += rgb[1];
        sum[2] += rgb[2];
    }
    // Full-size row y, width x 3 bytes.
    void AddRow(unsigned y, const uint8_t* rgb);

    unsigned width() const { return m_outWidth; }
    unsigned height() const { return m_outHeight; }
    // The averaged picture, once every pixel is in; null with IMG_ERR_NO_MEMORY recorded when
    // out of memory. The sums are freed.
    UniqueHandle Finish();

private:
    unsigned m_factor = 1;
    unsigned m_outWidth = 0;
    unsigned m_outHeight = 0;
    std::unique_ptr<uint32_t[]> m_sums;
};

// A picture decoded at full size, reduced by `factor` through the same averaging; the full
// picture is freed. Null with IMG_ERR_NO_MEMORY recorded when out of memory.
IMGDLL_INTERNAL UniqueHandle ReduceWholePicture(UniqueHandle full, unsigned width, unsigned height,
                                                unsigned factor);

}  // namespace imgdll
