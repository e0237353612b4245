// RLE8, RLE4 and (OS/2) RLE24 decoding. The stream is trusted for nothing: runs are clipped at
// the row end, moves past the last row end the picture, and data that stops early leaves the
// rest in colour 0 (palette entry 0; black for RLE24).
#include "bmp/dib_pixels.h"

#include <algorithm>

namespace imgdll::bmp {
namespace {

// The rows of an RLE bitmap as its codes draw them. Codes only move forward (right along a row,
// then up to later rows), so each row is finished once the cursor leaves it and goes to `rows`
// at once: bottom-up, as the file stores them.
class RleCanvas {
public:
    RleCanvas(const DibLayout& layout, RowReducer& rows, const RgbColour& fill)
        : m_layout(layout), m_rows(rows), m_fill(fill) {
        StartRow();
    }

    void PutIndex(unsigned index) {
        Put(ColourAt(std::span(m_layout.palette).first(m_layout.paletteUsed), index));
    }
    // Writes at the cursor and advances it; pixels past the row end are dropped.
    void Put(const RgbColour& colour) {
        if (m_x < m_layout.width) {
            uint8_t* p = m_row + m_x * 3;
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
        ++m_x;
    }
    void EndOfLine() {
        m_x = 0;
        NextRow();
    }
    void Move(unsigned dx, unsigned dy) {
        m_x += dx;
        for (unsigned i = 0; i < dy && !Done(); ++i) NextRow();
    }
    // Hands over the rest of the picture: rows the codes never reached keep the fill colour.
    void Finish() {
        while (!Done()) NextRow();
    }
    bool Done() const { return m_y >= m_layout.height; }
    uint64_t row() const { return m_y; }

private:
    // Row y counts from the bottom of the picture (RLE bitmaps are bottom-up).
    unsigned PictureRow() const { return m_layout.height - 1 - static_cast<unsigned>(m_y); }
    void StartRow() {
        if (Done()) return;
        m_row = m_rows.Row(PictureRow());
        for (size_t x = 0; x < m_layout.width; ++x) {
            m_row[3 * x] = m_fill.r;
            m_row[3 * x + 1] = m_fill.g;
            m_row[3 * x + 2] = m_fill.b;
        }
    }
    void NextRow() {
        if (Done()) return;
        m_rows.Done(PictureRow());
        ++m_y;
        StartRow();
    }

    const DibLayout& m_layout;
    RowReducer& m_rows;
    const RgbColour m_fill;
    uint8_t* m_row = nullptr;
    uint64_t m_x = 0;
    uint64_t m_y = 0;
};

}  // namespace

int DecodeRle(const ByteView& bytes, const DibLayout& layout, RowReducer& rows,
              ProgressTicker* ticker, FileBytes* source) {
    const RgbColour black{};
    RleCanvas canvas(layout, rows, layout.coding == DibCoding::kRle24 ? black : layout.palette[0]);

    const uint8_t* data = bytes.data();
    const size_t end = bytes.size();
    size_t pos = layout.bitsOffset;
    const unsigned pixelBytes = layout.coding == DibCoding::kRle24 ? 3 : 1;
    auto pixelAt = [&](size_t at) { return RgbColour{data[at + 2], data[at + 1], data[at]}; };
    uint64_t passedRow = 0;  // the codes only move forward through the data

    while (!canvas.Done() && pos + 2 <= end) {
        if (ticker != nullptr && !ticker->Tick(static_cast<unsigned>(canvas.row()))) {
            return IMG_ERR_CANCELLED;
        }
        if (source != nullptr && canvas.row() != passedRow) {
            passedRow = canvas.row();
            source->ReleaseBefore(pos);
        }
        const unsigned count = data[pos];
        const unsigned code = data[pos + 1];
        if (count > 0) {
            // Encoded run: `count` pixels of one value (RLE4: two alternating nibbles).
            if (layout.coding == DibCoding::kRle24) {
                if (pos + 1 + 3 > end) break;
                const RgbColour colour = pixelAt(pos + 1);
                for (unsigned i = 0; i < count; ++i) canvas.Put(colour);
                pos += 4;
            } else {
                for (unsigned i = 0; i < count; ++i) {
                    if (layout.coding == DibCoding::kRle4) {
                        canvas.PutIndex(i % 2 == 0 ? code >> 4 : code & 0x0F);
                    } else {
                        canvas.PutIndex(code);
                    }
                }
                pos += 2;
            }
            continue;
        }
        pos += 2;
        if (code == 0) {
            canvas.EndOfLine();
        } else if (code == 1) {
            break;  // end of bitmap
        } else if (code == 2) {
            if (pos + 2 > end) break;
            canvas.Move(data[pos], data[pos + 1]);
            pos += 2;
        } else {
            // Absolute run of `code` pixels, padded to an even number of bytes.
            size_t runBytes =
                layout.coding == DibCoding::kRle4 ? (code + 1) / 2 : size_t{code} * pixelBytes;
            const size_t available = std::min(runBytes, end - pos);
            for (unsigned i = 0; i < code; ++i) {
                if (layout.coding == DibCoding::kRle4) {
                    if (i / 2 >= available) break;
                    const unsigned byte = data[pos + i / 2];
                    canvas.PutIndex(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
                } else {
                    if ((i + 1) * pixelBytes > available) break;
                    if (pixelBytes == 3) {
                        canvas.Put(pixelAt(pos + 3 * i));
                    } else {
                        canvas.PutIndex(data[pos + i]);
                    }
                }
            }
            if (available < runBytes) break;  // the data ends inside the run
            pos += runBytes + (runBytes % 2);
        }
    }
    canvas.Finish();
    return IMG_ERR_NONE;
}

}  // namespace imgdll::bmp
