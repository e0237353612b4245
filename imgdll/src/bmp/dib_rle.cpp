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
        : layout_(layout), rows_(rows), fill_(fill) {
        StartRow();
    }

    void PutIndex(unsigned index) {
        Put(ColourAt(std::span(layout_.palette).first(layout_.palette_used), index));
    }
    // Writes at the cursor and advances it; pixels past the row end are dropped.
    void Put(const RgbColour& colour) {
        if (x_ < layout_.width) {
            uint8_t* p = row_ + x_ * 3;
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
        ++x_;
    }
    void EndOfLine() {
        x_ = 0;
        NextRow();
    }
    void Move(unsigned dx, unsigned dy) {
        x_ += dx;
        for (unsigned i = 0; i < dy && !Done(); ++i) NextRow();
    }
    // Hands over the rest of the picture: rows the codes never reached keep the fill colour.
    void Finish() {
        while (!Done()) NextRow();
    }
    bool Done() const { return y_ >= layout_.height; }
    uint64_t row() const { return y_; }

private:
    // Row y counts from the bottom of the picture (RLE bitmaps are bottom-up).
    unsigned PictureRow() const { return layout_.height - 1 - static_cast<unsigned>(y_); }
    void StartRow() {
        if (Done()) return;
        row_ = rows_.Row(PictureRow());
        for (size_t x = 0; x < layout_.width; ++x) {
            row_[3 * x] = fill_.r;
            row_[3 * x + 1] = fill_.g;
            row_[3 * x + 2] = fill_.b;
        }
    }
    void NextRow() {
        if (Done()) return;
        rows_.Done(PictureRow());
        ++y_;
        StartRow();
    }

    const DibLayout& layout_;
    RowReducer& rows_;
    const RgbColour fill_;
    uint8_t* row_ = nullptr;
    uint64_t x_ = 0;
    uint64_t y_ = 0;
};

}  // namespace

int DecodeRle(const ByteView& bytes, const DibLayout& layout, RowReducer& rows,
              ProgressTicker* ticker, FileBytes* source) {
    const RgbColour black{};
    RleCanvas canvas(layout, rows, layout.coding == DibCoding::kRle24 ? black : layout.palette[0]);

    const uint8_t* data = bytes.data();
    const size_t end = bytes.size();
    size_t pos = layout.bits_offset;
    const unsigned pixel_bytes = layout.coding == DibCoding::kRle24 ? 3 : 1;
    auto pixel_at = [&](size_t at) { return RgbColour{data[at + 2], data[at + 1], data[at]}; };
    uint64_t passed_row = 0;  // the codes only move forward through the data

    while (!canvas.Done() && pos + 2 <= end) {
        if (ticker != nullptr && !ticker->Tick(static_cast<unsigned>(canvas.row()))) {
            return IMG_ERR_CANCELLED;
        }
        if (source != nullptr && canvas.row() != passed_row) {
            passed_row = canvas.row();
            source->ReleaseBefore(pos);
        }
        const unsigned count = data[pos];
        const unsigned code = data[pos + 1];
        if (count > 0) {
            // Encoded run: `count` pixels of one value (RLE4: two alternating nibbles).
            if (layout.coding == DibCoding::kRle24) {
                if (pos + 1 + 3 > end) break;
                const RgbColour colour = pixel_at(pos + 1);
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
            size_t run_bytes =
                layout.coding == DibCoding::kRle4 ? (code + 1) / 2 : size_t{code} * pixel_bytes;
            const size_t available = std::min(run_bytes, end - pos);
            for (unsigned i = 0; i < code; ++i) {
                if (layout.coding == DibCoding::kRle4) {
                    if (i / 2 >= available) break;
                    const unsigned byte = data[pos + i / 2];
                    canvas.PutIndex(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
                } else {
                    if ((i + 1) * pixel_bytes > available) break;
                    if (pixel_bytes == 3) {
                        canvas.Put(pixel_at(pos + 3 * i));
                    } else {
                        canvas.PutIndex(data[pos + i]);
                    }
                }
            }
            if (available < run_bytes) break;  // the data ends inside the run
            pos += run_bytes + (run_bytes % 2);
        }
    }
    canvas.Finish();
    return IMG_ERR_NONE;
}

}  // namespace imgdll::bmp
