#include "tiff/tiff_decode_glue.h"

#include "imaging_library.h"

#include <cstdarg>
#include <mutex>
#include <new>

#include <tiffio.h>

namespace imgdll::tiff {
namespace {

// The largest single buffer libtiff may allocate for a strip, a tile or a tag: a hostile
// directory cannot make it reserve gigabytes.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// Rows wanted per band, before rounding up to whole strips or tiles.
constexpr unsigned kPreferredBandRows = 64;

std::FILE* StreamOf(thandle_t handle) { return static_cast<std::FILE*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<size_t>(size), StreamOf(handle)));
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
    if (fseeko(StreamOf(handle), static_cast<off_t>(offset), whence) != 0) {
        return static_cast<toff_t>(-1);
    }
    const off_t position = ftello(StreamOf(handle));
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int CloseProc(thandle_t) { return 0; }  // the stream belongs to the caller

toff_t SizeProc(thandle_t handle) {
    std::FILE* stream = StreamOf(handle);
    const off_t position = ftello(stream);
    if (position < 0 || fseeko(stream, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<toff_t>(end);
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

#if TIFFLIB_VERSION >= 20221213
// libtiff 4.5 takes handlers per open file; returning 1 keeps the message from the global
// handlers (which print to stderr).
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
#else
// Older libtiff has only process-wide handlers.
void SilenceGlobalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}
#endif

}  // namespace

void TiffCloser::operator()(TIFF* tiff) const { TIFFClose(tiff); }

TiffPtr OpenTiff(std::FILE* stream, int& code) {
    code = IMG_ERR_FILE_READ;
    // "m": never memory-map (the stream may not be a file); "r": read only.
#if TIFFLIB_VERSION >= 20221213
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        code = IMG_ERR_NO_MEMORY;
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silent, nullptr);
    TiffPtr tiff(TIFFClientOpenExt("stream", "rm", stream, ReadProc, WriteProc, SeekProc,
                                   CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
#else
    SilenceGlobalHandlers();
    TiffPtr tiff(TIFFClientOpen("stream", "rm", stream, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc));
#endif
    if (tiff) code = IMG_ERR_NONE;
    return tiff;
}

TiffRgbaReader::TiffRgbaReader() : image_(new (std::nothrow) TIFFRGBAImage{}) {}

TiffRgbaReader::~TiffRgbaReader() {
    if (begun_) TIFFRGBAImageEnd(image_.get());
}

int TiffRgbaReader::Begin(TIFF* tiff) {
    if (!image_) return IMG_ERR_NO_MEMORY;
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message)) return IMG_ERR_FILE_READ;
    // Stop at the first damaged strip or tile rather than return a picture with holes.
    if (!TIFFRGBAImageBegin(image_.get(), tiff, 1, message)) return IMG_ERR_FILE_READ;
    begun_ = true;
    image_->req_orientation = ORIENTATION_TOPLEFT;
    width_ = image_->width;
    height_ = image_->height;
    if (width_ == 0 || height_ == 0) return IMG_ERR_FILE_READ;

    // libtiff turns the rows of a bottom-up file around within each call, so such a file is
    // read in one band.
    switch (image_->orientation) {
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_LEFTBOT:
        case ORIENTATION_RIGHTBOT: flipped_ = true; break;
        default: flipped_ = false; break;
    }
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    if (flipped_ || unit == 0 || unit >= height_) {
        band_rows_ = height_;
    } else {
        const uint64_t units = (kPreferredBandRows + unit - 1) / unit;
        const uint64_t rows = units * unit;
        band_rows_ = rows >= height_ ? height_ : static_cast<unsigned>(rows);
    }
    return IMG_ERR_NONE;
}

int TiffRgbaReader::ReadBand(unsigned first_row, unsigned rows, uint32_t* raster) {
    if (!begun_ || rows == 0 || first_row >= height_ || rows > height_ - first_row) {
        return IMG_ERR_FILE_READ;
    }
    image_->row_offset = static_cast<int>(flipped_ ? height_ - first_row - rows : first_row);
    image_->col_offset = 0;
    return TIFFRGBAImageGet(image_.get(), raster, width_, rows) ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

}  // namespace imgdll::tiff
