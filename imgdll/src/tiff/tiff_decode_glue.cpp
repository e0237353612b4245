#include "tiff/tiff_decode_glue.h"

#include "codec_io/guarded_mapping.h"
#include "imaging_library.h"
#include "library_state.h"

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

// A strip whose band of 32-bit pixels would pass this is read row by row where the directory
// allows it, so a picture stored as one tall strip never costs a strip-sized band.
constexpr uint64_t kMaxWholeStripBandBytes = uint64_t{16} << 20;

// The most bytes of decoded strip or tile that one stored byte can stand for with each
// compression, at its best: deflate 258-byte matches in 2 bits, LZW 12-bit codes of up to 4096
// bytes, PackBits 128 bytes from 2, JPEG one bit for an 8 x 8 block of each of up to four
// subsampled samples. Fax codes cost at least a bit a row, so their bound is the row's bytes
// times 8. Codecs without a known bound (LZMA, Zstandard, WebP, ...) get a generous one.
uint64_t MostDecodedBytesPerByte(uint16_t compression, uint64_t rowBytes) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;
        case COMPRESSION_LZW: return 2731;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: return 1032;
        case COMPRESSION_JPEG:
        case COMPRESSION_OJPEG: return 2048;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4: return std::max<uint64_t>(rowBytes, 1) * 8;
        default: return uint64_t{1} << 15;
    }
}

// Whether the directory's strips or tiles, as stored, can hold the picture the header claims
// at their compression's best ratio. Checked before anything is allocated for the picture, so a
// file of a few bytes claiming gigapixels is refused at once. Byte counts past the end of the
// file count only as far as the file goes.
bool StoredDataCanHoldPicture(TIFF* tiff) {
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint32_t striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const uint64_t strileBytes = tiled ? static_cast<uint64_t>(TIFFTileSize64(tiff))
                                       : static_cast<uint64_t>(TIFFStripSize64(tiff));
    if (striles == 0 || strileBytes == 0) return false;
    // Strips: the rows of every plane (the last strip may be short). Tiles are stored whole.
    uint32_t height = 0;
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t ratio =
        MostDecodedBytesPerByte(compression, static_cast<uint64_t>(TIFFScanlineSize64(tiff)));
    const uint64_t fileSize = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
    uint64_t claimed = striles > UINT64_MAX / strileBytes ? UINT64_MAX : striles * strileBytes;
    if (!tiled) {
        // Far from overflow: the picture is within IMG_MAX_PIXELS, checked first.
        const uint64_t rows = static_cast<uint64_t>(TIFFScanlineSize64(tiff)) * height * planes;
        claimed = std::min(claimed, rows);
    }
    // A little slack for codecs whose smallest stream has a fixed cost.
    constexpr uint64_t kSlackBytes = 64;
    const uint64_t needed = claimed / ratio;
    // Uncompressed strips are read straight from the file and their byte counts are often
    // wrong in damaged files that still read well: the file's size bounds them.
    if (compression == COMPRESSION_NONE) return needed <= fileSize + kSlackBytes;
    uint64_t stored = 0;
    for (uint32_t i = 0; i < striles && stored < fileSize && stored + kSlackBytes < needed; ++i) {
        stored += std::min(TIFFGetStrileByteCount(tiff, i), fileSize);
        stored = std::min(stored, fileSize);
    }
    return needed <= stored + kSlackBytes;
}

// Whether a directory is better read a row at a time by the sample path: one tall strip of
// contiguous samples, with a codec that decodes rows in order, of a kind whose colours the
// sample path gives exactly as libtiff's RGBA reader does (grey, RGB or CMYK of 1, 2, 4 or 8
// bits without extra samples, top row first).
bool ReadsByRow(TIFF* tiff, uint32_t width, uint32_t rowsPerStrip, uint32_t height) {
    if (TIFFIsTiled(tiff)) return false;
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    uint16_t photometric = 0, bits = 1, samples = 1, orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    const unsigned colours =
        photometric == PHOTOMETRIC_RGB                                                   ? 3
        : photometric == PHOTOMETRIC_SEPARATED                                           ? 4
        : photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? 1
                                                                                         : 0;
    if (planar != PLANARCONFIG_CONTIG || compression == COMPRESSION_JPEG ||
        compression == COMPRESSION_OJPEG || colours == 0 || samples != colours || extraCount != 0 ||
        orientation != ORIENTATION_TOPLEFT || (bits != 1 && bits != 2 && bits != 4 && bits != 8)) {
        return false;
    }
    const uint64_t stripRows = std::min(rowsPerStrip == 0 ? height : rowsPerStrip, height);
    return uint64_t{width} * stripRows * 4 > kMaxWholeStripBandBytes;
}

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
    // Guarded: a file shortened while it is read gives zeros and CutShort(), never SIGBUS.
    GuardedMapping mapping;

    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() {
        mapping.Unmap();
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
        if (!source->mapping.Map(source->fd, static_cast<size_t>(length), true)) return 0;
        *base = source->mapping.data();
        *size = length;
        return 1;
    }
    static void Unmap(thandle_t handle, void* base, toff_t) {
        FileSource* source = Of(handle);
        if (base == source->mapping.data()) source->mapping.Unmap();
    }
};
#else
struct TiffFile::FileSource {};
#endif

TiffFile::TiffFile() = default;

TiffFile::~TiffFile() {
    if (m_tiff != nullptr) TIFFClose(m_tiff);
}

int TiffFile::OpenFile(const char* path) {
    // The file is mapped: libtiff's unmapped reading of uncompressed tiles fails on some valid
    // files.
#if defined(__unix__)
    m_file.reset(new (std::nothrow) FileSource);
    if (!m_file) return IMG_ERR_NO_MEMORY;
    // Non-blocking and regular files only: a FIFO put in the file's place must not hang here.
    m_file->fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_file->fd < 0) return IMG_ERR_FILE_READ;
    struct stat info {};
    if (fstat(m_file->fd, &info) != 0 || !S_ISREG(info.st_mode)) return IMG_ERR_FILE_OPEN;
#if TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    m_tiff = TIFFClientOpenExt(path, "r", m_file.get(), FileSource::Read, FileSource::Write,
                               FileSource::Seek, FileSource::Close, FileSource::Size,
                               FileSource::Map, FileSource::Unmap, options.get());
#else
    SilenceGlobalHandlers();
    m_tiff = TIFFClientOpen(path, "r", m_file.get(), FileSource::Read, FileSource::Write,
                            FileSource::Seek, FileSource::Close, FileSource::Size, FileSource::Map,
                            FileSource::Unmap);
#endif
#elif TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    m_tiff = TIFFOpenExt(path, "r", options.get());
#else
    SilenceGlobalHandlers();
    m_tiff = TIFFOpen(path, "r");
#endif
    return m_tiff != nullptr ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

void TiffFile::ReleaseMappedPages() {
#if defined(__unix__) && defined(MADV_DONTNEED)
    if (m_file && m_file->mapping) {
        madvise(m_file->mapping.data(), m_file->mapping.size(), MADV_DONTNEED);
    }
#endif
}

bool TiffFile::CutShort() const {
#if defined(__unix__)
    return m_file && m_file->mapping.CutShort();
#else
    return false;
#endif
}

int TiffFile::OpenMemory(const uint8_t* data, size_t size) {
    m_memory.reset(new (std::nothrow) MemorySource{data, size, 0});
    if (!m_memory) return IMG_ERR_NO_MEMORY;
#if TIFFLIB_VERSION >= 20221213
    OptionsPtr options = QuietLimitedOptions();
    if (!options) return IMG_ERR_NO_MEMORY;
    m_tiff =
        TIFFClientOpenExt("memory", "r", m_memory.get(), MemorySource::Read, MemorySource::Write,
                          MemorySource::Seek, MemorySource::Close, MemorySource::Size,
                          MemorySource::Map, MemorySource::Unmap, options.get());
#else
    SilenceGlobalHandlers();
    m_tiff = TIFFClientOpen("memory", "r", m_memory.get(), MemorySource::Read, MemorySource::Write,
                            MemorySource::Seek, MemorySource::Close, MemorySource::Size,
                            MemorySource::Map, MemorySource::Unmap);
#endif
    return m_tiff != nullptr ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
}

// ---- Reading pixels -----------------------------------------------------------------------------

struct TiffPixelReader::SampleLayout {
    uint16_t photometric = 0;
    uint16_t bits = 0;
    uint16_t samplesPerPixel = 0;
    bool planar = false;
    unsigned colourSamples = 0;  // 1 grey or palette, 3 RGB, 4 CMYK
    int alphaSample = -1;        // index of an alpha extra sample, if any
    bool alphaAssociated = false;
    const uint16_t* colourMap[3] = {nullptr, nullptr, nullptr};
    uint32_t rowsPerStrip = 0;
    bool byRow = false;          // one band of rows read with TIFFReadScanline
    tmsize_t scanlineBytes = 0;  // of one plane (planar) or all samples (contiguous)
    std::vector<std::unique_ptr<uint8_t[]>> strips;  // one decoded strip per plane
};

TiffPixelReader::TiffPixelReader() = default;

TiffPixelReader::~TiffPixelReader() {
    if (m_rgbaBegun) TIFFRGBAImageEnd(m_rgba.get());
}

int TiffPixelReader::Begin(TIFF* tiff) {
    m_tiff = tiff;
    // A picture over the library's limit is "out of memory" whatever its data; any other must
    // be held by its data before anything is allocated for it.
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width != 0 && height != 0 && !PixelBytes(width, height)) return IMG_ERR_NO_MEMORY;
    if (!StoredDataCanHoldPicture(tiff)) return IMG_ERR_FILE_READ;
    // A tall strip goes row by row through the sample path when that path can take it.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (ReadsByRow(tiff, width, rowsPerStrip, height) && BeginSamples(tiff) == IMG_ERR_NONE) {
        return IMG_ERR_NONE;
    }
    m_samples.reset();
    char message[1024];
    // Stripped CMYK is unpacked here, so its samples can go through a profile.
    uint16_t photometric = 0, inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    if (!TIFFIsTiled(tiff) && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) &&
        photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK) {
        return BeginSamples(tiff);
    }
    if (TIFFRGBAImageOK(tiff, message)) {
        const int code = BeginRgba(tiff);
        if (code != IMG_ERR_FILE_READ || m_rgbaBegun) return code;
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
    m_rgba.reset(new (std::nothrow) TIFFRGBAImage{});
    if (!m_rgba) return IMG_ERR_NO_MEMORY;
    char message[1024];
    // Damaged strips or tiles do not stop the reading: libtiff keeps what it can decode, as
    // viewers do (fax files without EOL codes, for one, are valid and still warn).
    if (!TIFFRGBAImageBegin(m_rgba.get(), tiff, 0, message)) return IMG_ERR_FILE_READ;
    m_rgbaBegun = true;
    m_rgba->req_orientation = ORIENTATION_TOPLEFT;
    m_width = m_rgba->width;
    m_height = m_rgba->height;
    if (m_width == 0 || m_height == 0) return IMG_ERR_FILE_READ;
    // libtiff turns the rows of a bottom-up file around within each call, so such a file is
    // read in one band.
    switch (m_rgba->orientation) {
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_LEFTBOT:
        case ORIENTATION_RIGHTBOT: m_flipped = true; break;
        default: m_flipped = false; break;
    }
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    m_bandRows = m_flipped ? m_height : BandRows(unit, m_height);
    return IMG_ERR_NONE;
}

int TiffPixelReader::BeginSamples(TIFF* tiff) {
    auto layout = std::unique_ptr<SampleLayout>(new (std::nothrow) SampleLayout);
    if (!layout) return IMG_ERR_NO_MEMORY;
    uint32_t width = 0, height = 0;
    uint16_t format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, inkSet = INKSET_CMYK;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric)) {
        return IMG_ERR_FILE_READ;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout->rowsPerStrip);
    if (width == 0 || height == 0 || format != SAMPLEFORMAT_UINT || layout->bits == 0 ||
        layout->bits > 16) {
        return IMG_ERR_FILE_READ;
    }
    switch (layout->photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: layout->colourSamples = 1; break;
        case PHOTOMETRIC_PALETTE:
            layout->colourSamples = 1;
            if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &layout->colourMap[0], &layout->colourMap[1],
                              &layout->colourMap[2])) {
                return IMG_ERR_FILE_READ;
            }
            break;
        case PHOTOMETRIC_RGB: layout->colourSamples = 3; break;
        case PHOTOMETRIC_SEPARATED:
            if (inkSet != INKSET_CMYK) return IMG_ERR_FILE_READ;
            layout->colourSamples = 4;
            break;
        default: return IMG_ERR_FILE_READ;
    }
    if (layout->samplesPerPixel < layout->colourSamples) return IMG_ERR_FILE_READ;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 &&
        layout->samplesPerPixel > layout->colourSamples &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout->alphaSample = static_cast<int>(layout->colourSamples);
        layout->alphaAssociated = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    layout->planar = planar == PLANARCONFIG_SEPARATE;
    layout->scanlineBytes = TIFFScanlineSize(tiff);
    layout->byRow = !layout->planar && ReadsByRow(tiff, width, layout->rowsPerStrip, height);
    const tmsize_t bandRows =
        layout->byRow ? static_cast<tmsize_t>(std::min(kPreferredBandRows, height)) : 0;
    const tmsize_t stripBytes = layout->byRow && layout->scanlineBytes > 0 &&
                                        layout->scanlineBytes <= kMaxSingleAllocation / bandRows
                                    ? layout->scanlineBytes * bandRows
                                    : TIFFStripSize(tiff);
    if (stripBytes <= 0 || stripBytes > kMaxSingleAllocation || layout->scanlineBytes <= 0) {
        return stripBytes > kMaxSingleAllocation ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_READ;
    }
    const unsigned planes = layout->planar ? layout->samplesPerPixel : 1;
    for (unsigned plane = 0; plane < planes; ++plane) {
        // Zeroed: a damaged strip may be decoded only in part.
        layout->strips.emplace_back(new (std::nothrow) uint8_t[static_cast<size_t>(stripBytes)]());
        if (!layout->strips.back()) return IMG_ERR_NO_MEMORY;
    }
    m_width = width;
    m_height = height;
    m_cmyk = layout->photometric == PHOTOMETRIC_SEPARATED;
    // One band is one strip, so every strip is decoded once; a tall strip read by rows is
    // read in short bands.
    m_bandRows =
        layout->rowsPerStrip == 0 || layout->rowsPerStrip >= height ? height : layout->rowsPerStrip;
    if (layout->byRow) m_bandRows = static_cast<unsigned>(bandRows);
    m_samples = std::move(layout);
    return IMG_ERR_NONE;
}

int TiffPixelReader::ReadBand(unsigned firstRow, unsigned rows, uint32_t* raster) {
    if (rows == 0 || firstRow >= m_height || rows > m_height - firstRow) return IMG_ERR_FILE_READ;
    if (m_rgbaBegun) return ReadRgbaBand(firstRow, rows, raster);
    if (m_samples) return ReadSampleBand(firstRow, rows, raster);
    return IMG_ERR_FILE_READ;
}

int TiffPixelReader::ReadRgbaBand(unsigned firstRow, unsigned rows, uint32_t* raster) {
    m_rgba->row_offset = static_cast<int>(m_flipped ? m_height - firstRow - rows : firstRow);
    m_rgba->col_offset = 0;
    return TIFFRGBAImageGet(m_rgba.get(), raster, m_width, rows) ? IMG_ERR_NONE : IMG_ERR_FILE_READ;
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

int TiffPixelReader::ReadSampleBand(unsigned firstRow, unsigned rows, uint32_t* raster) {
    SampleLayout& layout = *m_samples;
    const unsigned planes = layout.planar ? layout.samplesPerPixel : 1;
    for (unsigned row = 0; layout.byRow && row < rows; ++row) {
        uint8_t* line = layout.strips[0].get() + static_cast<size_t>(layout.scanlineBytes) * row;
        if (TIFFReadScanline(m_tiff, line, firstRow + row, 0) < 0) return IMG_ERR_FILE_READ;
    }
    for (unsigned plane = 0; !layout.byRow && plane < planes; ++plane) {
        const uint32_t strip = TIFFComputeStrip(m_tiff, firstRow, static_cast<uint16_t>(plane));
        const tmsize_t wanted = layout.scanlineBytes * static_cast<tmsize_t>(rows);
        if (TIFFReadEncodedStrip(m_tiff, strip, layout.strips[plane].get(), wanted) < wanted) {
            return IMG_ERR_FILE_READ;
        }
    }
    const unsigned bits = layout.bits;
    const unsigned maxValue = (1u << bits) - 1;
    const unsigned spp = layout.samplesPerPixel;
    auto to8 = [maxValue](unsigned v) { return (v * 255 + maxValue / 2) / maxValue; };
    for (unsigned row = 0; row < rows; ++row) {
        const size_t offset = static_cast<size_t>(layout.scanlineBytes) * row;
        uint32_t* out = raster + size_t{row} * m_width;
        for (unsigned x = 0; x < m_width; ++x) {
            auto sample = [&](unsigned s) {
                return layout.planar
                           ? SampleAt(layout.strips[s].get() + offset, x, bits)
                           : SampleAt(layout.strips[0].get() + offset, size_t{x} * spp + s, bits);
            };
            if (m_cmyk) {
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
                    r = layout.colourMap[0][index] >> 8;
                    g = layout.colourMap[1][index] >> 8;
                    b = layout.colourMap[2][index] >> 8;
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
            if (layout.alphaSample >= 0) {
                a = to8(sample(static_cast<unsigned>(layout.alphaSample)));
                if (!layout.alphaAssociated) {
                    r = r * a / 255, g = g * a / 255, b = b * a / 255;
                }
            }
            out[x] = Pack(r, g, b, a);
        }
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::tiff
