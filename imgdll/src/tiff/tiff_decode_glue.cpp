#include "tiff/tiff_decode_glue.h"

#include "imaging_library.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>

#include <tiffio.h>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace imgdll::tiff {
namespace {

// The largest single buffer libtiff may allocate for a strip, a tile or a tag, and the largest
// decoded strip this glue holds: a hostile directory cannot make either reserve gigabytes.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// Rows wanted per band, before rounding up to whole strips or tiles.
constexpr unsigned kPreferredBandRows = 64;

#if TIFFLIB_VERSION >= 20221213
// libtiff 4.5 takes handlers per open file; returning 1 keeps the message from the global
// handlers (which print to stderr).
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using OptionsPtr = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;

OptionsPtr QuietLimitedOptions() {
    OptionsPtr options(TIFFOpenOptionsAlloc());
    if (options) {
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silent, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silent, nullptr);
    }
    return options;
}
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

// ---- Opening ------------------------------------------------------------------------------------

// A file held in memory, handed to libtiff as a read-only, memory-mapped stream.
struct TiffFile::MemorySource {
    const uint8_t* data;
    toff_t size;
    toff_t position;

    static MemorySource* Of(thandle_t handle) { return static_cast<MemorySource*>(handle); }

    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count) {
        MemorySource* source = Of(handle);
        if (count <= 0 || source->position >= source->size) return 0;
        const toff_t available = source->size - source->position;
        const toff_t taken = std::min<toff_t>(available, static_cast<toff_t>(count));
        std::memcpy(buffer, source->data + source->position, static_cast<size_t>(taken));
        source->position += taken;
        return static_cast<tmsize_t>(taken);
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        MemorySource* source = Of(handle);
        toff_t base = 0;
        if (whence == SEEK_CUR) base = source->position;
        if (whence == SEEK_END) base = source->size;
        if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
        source->position = base + offset;
        return source->position;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return Of(handle)->size; }
    static int Map(thandle_t handle, void** base, toff_t* size) {
        *base = const_cast<uint8_t*>(Of(handle)->data);
        *size = Of(handle)->size;
        return 1;
    }
    static void Unmap(thandle_t, void*, toff_t) {}
};

#if defined(__unix__)
// A file read through its own descriptor and mapped read-only, as libtiff's own Unix file
// functions do, but with the mapping known here so that its pages can be released.
struct TiffFile::FileSource {
    int fd = -1;
    void* base = nullptr;
    toff_t size = 0;

    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() {
        if (base != nullptr) munmap(base, static_cast<size_t>(size));
        if (fd >= 0) ::close(fd);
    }

    static FileSource* Of(thandle_t handle) { return static_cast<FileSource*>(handle); }

    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count) {
        auto* out = static_cast<uint8_t*>(buffer);
        tmsize_t done = 0;
        while (done < count) {
            const ssize_t got =
                ::read(Of(handle)->fd, out + done, static_cast<size_t>(count - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        return done;
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        const off_t at = lseek(Of(handle)->fd, static_cast<off_t>(offset), whence);
        return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) {
        struct stat info {};
        return fstat(Of(handle)->fd, &info) == 0 ? static_cast<toff_t>(info.st_size) : 0;
    }
    static int Map(thandle_t handle, void** base, toff_t* size) {
        FileSource* source = Of(handle);
        const toff_t length = Size(handle);
        if (length == 0 || length > SIZE_MAX) return 0;
        void* mapped =
            mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, source->fd, 0);
        if (mapped == MAP_FAILED) return 0;
        source->base = mapped;
        source->size = length;
        *base = mapped;
        *size = length;
        return 1;
    }
    static void Unmap(thandle_t handle, void* base, toff_t size) {
        FileSource* source = Of(handle);
        munmap(base, static_cast<size_t>(size));
        if (base == source->base) source->base = nullptr;
    }
};
#else
struct TiffFile::FileSource {};
#endif

TiffFile::TiffFile() = default;

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
}

int TiffFile::OpenFile(const char* path) {
    // The file is mapped: libtiff's unmapped reading of uncompressed tiles fails on some valid
    // files.
#if defined(__unix__)
    file_.reset(new (std::nothrow) FileSource);
    if (!file_) return IMG_ERR_NO_MEMORY;
    file_->fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file_->fd < 0) return IMG_ERR_FILE_READ;
#if TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    tiff_ = TIFFClientOpenExt(path, "r", file_.get(), FileSource::Read, FileSource::Write,
                              FileSource::Seek, FileSource::Close, FileSource::Size,
                              FileSource::Map, FileSource::Unmap, options.get());
#else
    SilenceGlobalHandlers();
    tiff_ = TIFFClientOpen(path, "r", file_.get(), FileSource::Read, FileSource::Write,
                           FileSource::Seek, FileSource::Close, FileSource::Size, FileSource::Map,
                           FileSource::Unmap);
#endif
#elif TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    tiff_ = TIFFOpenExt(path, "r", options.get());
#else
    SilenceGlobalHandlers();
    tiff_ = TIFFOpen(path, "r");
#endif
    return tiff_ != nullptr ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

void TiffFile::ReleaseMappedPages() {
#if defined(__unix__) && defined(MADV_DONTNEED)
    if (file_ && file_->base != nullptr) {
        madvise(file_->base, static_cast<size_t>(file_->size), MADV_DONTNEED);
    }
#endif
}

int TiffFile::OpenMemory(const uint8_t* data, size_t size) {
    memory_.reset(new (std::nothrow) MemorySource{data, size, 0});
    if (!memory_) return IMG_ERR_NO_MEMORY;
#if TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    tiff_ = TIFFClientOpenExt("memory", "r", memory_.get(), MemorySource::Read, MemorySource::Write,
                              MemorySource::Seek, MemorySource::Close, MemorySource::Size,
                              MemorySource::Map, MemorySource::Unmap, options.get());
#else
    SilenceGlobalHandlers();
    tiff_ = TIFFClientOpen("memory", "r", memory_.get(), MemorySource::Read, MemorySource::Write,
                           MemorySource::Seek, MemorySource::Close, MemorySource::Size,
                           MemorySource::Map, MemorySource::Unmap);
#endif
    return tiff_ != nullptr ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

// ---- Reading pixels -----------------------------------------------------------------------------

struct TiffPixelReader::SampleLayout {
    uint16_t photometric = 0;
    uint16_t bits = 0;
    uint16_t samples_per_pixel = 0;
    bool planar = false;
    unsigned colour_samples = 0;  // 1 grey or palette, 3 RGB, 4 CMYK
    int alpha_sample = -1;        // index of an alpha extra sample, if any
    bool alpha_associated = false;
    const uint16_t* colour_map[3] = {nullptr, nullptr, nullptr};
    uint32_t rows_per_strip = 0;
    tmsize_t scanline_bytes = 0;  // of one plane (planar) or all samples (contiguous)
    std::vector<std::unique_ptr<uint8_t[]>> strips;  // one decoded strip per plane
};

TiffPixelReader::TiffPixelReader() = default;

TiffPixelReader::~TiffPixelReader() {
    if (rgba_begun_) TIFFRGBAImageEnd(rgba_.get());
}

int TiffPixelReader::Begin(TIFF* tiff) {
    tiff_ = tiff;
    char message[1024];
    // Stripped CMYK is unpacked here, so its samples can go through a profile.
    uint16_t photometric = 0, ink_set = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &ink_set);
    if (!TIFFIsTiled(tiff) && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) &&
        photometric == PHOTOMETRIC_SEPARATED && ink_set == INKSET_CMYK) {
        return BeginSamples(tiff);
    }
    if (TIFFRGBAImageOK(tiff, message)) {
        const int code = BeginRgba(tiff);
        if (code != IMG_ERR_FILE_READ || rgba_begun_) return code;
    }
    // libtiff's RGBA reader refused the directory (some refusals only come from its Begin).
    return BeginSamples(tiff);
}

unsigned BandRows(unsigned unit, unsigned height) {
    if (unit == 0 || unit >= height) return height;
    const uint64_t rows = uint64_t{(kPreferredBandRows + unit - 1) / unit} * unit;
    return rows >= height ? height : static_cast<unsigned>(rows);
}

int TiffPixelReader::BeginRgba(TIFF* tiff) {
    rgba_.reset(new (std::nothrow) TIFFRGBAImage{});
    if (!rgba_) return IMG_ERR_NO_MEMORY;
    char message[1024];
    // Damaged strips or tiles do not stop the reading: libtiff keeps what it can decode, as
    // viewers do (fax files without EOL codes, for one, are valid and still warn).
    if (!TIFFRGBAImageBegin(rgba_.get(), tiff, 0, message)) return IMG_ERR_FILE_READ;
    rgba_begun_ = true;
    rgba_->req_orientation = ORIENTATION_TOPLEFT;
    width_ = rgba_->width;
    height_ = rgba_->height;
    if (width_ == 0 || height_ == 0) return IMG_ERR_FILE_READ;
    // libtiff turns the rows of a bottom-up file around within each call, so such a file is
    // read in one band.
    switch (rgba_->orientation) {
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
    band_rows_ = flipped_ ? height_ : BandRows(unit, height_);
    return IMG_ERR_NONE;
}

int TiffPixelReader::BeginSamples(TIFF* tiff) {
    auto layout = std::unique_ptr<SampleLayout>(new (std::nothrow) SampleLayout);
    if (!layout) return IMG_ERR_NO_MEMORY;
    uint32_t width = 0, height = 0;
    uint16_t format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, ink_set = INKSET_CMYK;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric)) {
        return IMG_ERR_FILE_READ;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples_per_pixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &ink_set);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout->rows_per_strip);
    if (width == 0 || height == 0 || format != SAMPLEFORMAT_UINT || layout->bits == 0 ||
        layout->bits > 16) {
        return IMG_ERR_FILE_READ;
    }
    switch (layout->photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: layout->colour_samples = 1; break;
        case PHOTOMETRIC_PALETTE:
            layout->colour_samples = 1;
            if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &layout->colour_map[0],
                              &layout->colour_map[1], &layout->colour_map[2])) {
                return IMG_ERR_FILE_READ;
            }
            break;
        case PHOTOMETRIC_RGB: layout->colour_samples = 3; break;
        case PHOTOMETRIC_SEPARATED:
            if (ink_set != INKSET_CMYK) return IMG_ERR_FILE_READ;
            layout->colour_samples = 4;
            break;
        default: return IMG_ERR_FILE_READ;
    }
    if (layout->samples_per_pixel < layout->colour_samples) return IMG_ERR_FILE_READ;
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types) && extra_count > 0 &&
        layout->samples_per_pixel > layout->colour_samples &&
        (extra_types[0] == EXTRASAMPLE_ASSOCALPHA || extra_types[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout->alpha_sample = static_cast<int>(layout->colour_samples);
        layout->alpha_associated = extra_types[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    layout->planar = planar == PLANARCONFIG_SEPARATE;
    const tmsize_t strip_bytes = TIFFStripSize(tiff);
    layout->scanline_bytes = TIFFScanlineSize(tiff);
    if (strip_bytes <= 0 || strip_bytes > kMaxSingleAllocation || layout->scanline_bytes <= 0) {
        return strip_bytes > kMaxSingleAllocation ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_READ;
    }
    const unsigned planes = layout->planar ? layout->samples_per_pixel : 1;
    for (unsigned plane = 0; plane < planes; ++plane) {
        // Zeroed: a damaged strip may be decoded only in part.
        layout->strips.emplace_back(new (std::nothrow) uint8_t[static_cast<size_t>(strip_bytes)]());
        if (!layout->strips.back()) return IMG_ERR_NO_MEMORY;
    }
    width_ = width;
    height_ = height;
    cmyk_ = layout->photometric == PHOTOMETRIC_SEPARATED;
    // One band is one strip, so every strip is decoded once.
    band_rows_ = layout->rows_per_strip == 0 || layout->rows_per_strip >= height
                     ? height
                     : layout->rows_per_strip;
    samples_ = std::move(layout);
    return IMG_ERR_NONE;
}

int TiffPixelReader::ReadBand(unsigned first_row, unsigned rows, uint32_t* raster) {
    if (rows == 0 || first_row >= height_ || rows > height_ - first_row) return IMG_ERR_FILE_READ;
    if (rgba_begun_) return ReadRgbaBand(first_row, rows, raster);
    if (samples_) return ReadSampleBand(first_row, rows, raster);
    return IMG_ERR_FILE_READ;
}

int TiffPixelReader::ReadRgbaBand(unsigned first_row, unsigned rows, uint32_t* raster) {
    rgba_->row_offset = static_cast<int>(flipped_ ? height_ - first_row - rows : first_row);
    rgba_->col_offset = 0;
    return TIFFRGBAImageGet(rgba_.get(), raster, width_, rows) ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

namespace {

// Sample `index` of a decoded scanline: 16-bit samples arrive in the machine's byte order,
// every other depth as a big-endian bit stream.
inline unsigned SampleAt(const uint8_t* line, size_t index, unsigned bits) {
    if (bits == 8) return line[index];
    if (bits == 16) {
        uint16_t value;
        std::memcpy(&value, line + index * 2, 2);
        return value;
    }
    const size_t bit = index * bits;
    unsigned value = 0;
    for (unsigned taken = 0; taken < bits; ++taken) {
        const size_t at = bit + taken;
        value = (value << 1) | ((line[at / 8] >> (7 - at % 8)) & 1u);
    }
    return value;
}

inline uint32_t Pack(unsigned r, unsigned g, unsigned b, unsigned a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

}  // namespace

int TiffPixelReader::ReadSampleBand(unsigned first_row, unsigned rows, uint32_t* raster) {
    SampleLayout& layout = *samples_;
    const unsigned planes = layout.planar ? layout.samples_per_pixel : 1;
    for (unsigned plane = 0; plane < planes; ++plane) {
        const uint32_t strip = TIFFComputeStrip(tiff_, first_row, static_cast<uint16_t>(plane));
        const tmsize_t wanted = layout.scanline_bytes * static_cast<tmsize_t>(rows);
        if (TIFFReadEncodedStrip(tiff_, strip, layout.strips[plane].get(), wanted) < wanted) {
            return IMG_ERR_FILE_READ;
        }
    }
    const unsigned bits = layout.bits;
    const unsigned max_value = (1u << bits) - 1;
    const unsigned spp = layout.samples_per_pixel;
    auto to8 = [max_value](unsigned v) { return (v * 255 + max_value / 2) / max_value; };
    for (unsigned row = 0; row < rows; ++row) {
        const size_t offset = static_cast<size_t>(layout.scanline_bytes) * row;
        uint32_t* out = raster + size_t{row} * width_;
        for (unsigned x = 0; x < width_; ++x) {
            auto sample = [&](unsigned s) {
                return layout.planar
                           ? SampleAt(layout.strips[s].get() + offset, x, bits)
                           : SampleAt(layout.strips[0].get() + offset, size_t{x} * spp + s, bits);
            };
            if (cmyk_) {
                const uint8_t inks[4] = {
                    static_cast<uint8_t>(to8(sample(0))), static_cast<uint8_t>(to8(sample(1))),
                    static_cast<uint8_t>(to8(sample(2))), static_cast<uint8_t>(to8(sample(3)))};
                std::memcpy(out + x, inks, 4);
                continue;
            }
            unsigned r = 0, g = 0, b = 0;
            switch (layout.photometric) {
                case PHOTOMETRIC_MINISBLACK: r = g = b = to8(sample(0)); break;
                case PHOTOMETRIC_MINISWHITE: r = g = b = 255 - to8(sample(0)); break;
                case PHOTOMETRIC_PALETTE: {
                    const unsigned index = sample(0);
                    r = layout.colour_map[0][index] >> 8;
                    g = layout.colour_map[1][index] >> 8;
                    b = layout.colour_map[2][index] >> 8;
                    break;
                }
                case PHOTOMETRIC_RGB:
                    r = to8(sample(0)), g = to8(sample(1)), b = to8(sample(2));
                    break;
                default: {  // CMYK: the colour is the product of the inverse inks
                    const unsigned k = 255 - to8(sample(3));
                    r = (255 - to8(sample(0))) * k / 255;
                    g = (255 - to8(sample(1))) * k / 255;
                    b = (255 - to8(sample(2))) * k / 255;
                    break;
                }
            }
            unsigned a = 255;
            if (layout.alpha_sample >= 0) {
                a = to8(sample(static_cast<unsigned>(layout.alpha_sample)));
                if (!layout.alpha_associated) {
                    r = r * a / 255, g = g * a / 255, b = b * a / 255;
                }
            }
            out[x] = Pack(r, g, b, a);
        }
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::tiff
