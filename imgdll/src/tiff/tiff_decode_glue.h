// Glue to libtiff: opening the first directory of a stream quietly and with a memory limit, and
// reading it through libtiff's RGBA interface, which knows every photometric interpretation
// and compression libtiff reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

typedef struct tiff TIFF;
typedef struct _TIFFRGBAImage TIFFRGBAImage;

namespace imgdll::tiff {

struct TiffCloser {
    void operator()(TIFF* tiff) const;
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens the TIFF in `stream` (which must stay open while the TIFF is used) at its first
// directory. libtiff's warnings and errors are not printed. Null on failure, with `code`
// IMG_ERR_FILE_READ or IMG_ERR_NO_MEMORY.
TiffPtr OpenTiff(std::FILE* stream, int& code);

// The first directory as 8-bit ABGR rows (libtiff's packing: red in the low byte, alpha
// premultiplied), top row first.
class TiffRgbaReader {
public:
    TiffRgbaReader();
    ~TiffRgbaReader();
    TiffRgbaReader(const TiffRgbaReader&) = delete;
    TiffRgbaReader& operator=(const TiffRgbaReader&) = delete;

    // IMG_ERR_NONE, or IMG_ERR_FILE_READ when libtiff cannot convert this directory.
    int Begin(TIFF* tiff);

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    // Rows per ReadBand call that decode each strip or tile once.
    unsigned band_rows() const { return band_rows_; }

    // Reads rows [first_row, first_row + rows) into `raster` (width x rows words).
    // IMG_ERR_NONE or IMG_ERR_FILE_READ.
    int ReadBand(unsigned first_row, unsigned rows, uint32_t* raster);

private:
    std::unique_ptr<TIFFRGBAImage> image_;
    bool begun_ = false;
    bool flipped_ = false;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned band_rows_ = 0;
};

}  // namespace imgdll::tiff
