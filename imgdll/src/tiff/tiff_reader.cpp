// ImgReadTiff and ImgReadTiffReduced: the first page, in bands of whole strips or tiles, alpha
// composited over white.
#include "tiff/tiff_reader.h"

#include "codec_io/row_reducer.h"
#include "codec_io/stdio_file.h"
#include "codec_io/with_progress.h"
#include "colour/cmyk_conversion.h"
#include "colour/embedded_profile.h"
#include "deferred/deferred_entries.h"
#include "library_state.h"
#include "memory_handle.h"
#include "tiff/tiff_decode_glue.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include <tiffio.h>

namespace imgdll::tiff {
namespace {

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

// The raster holds premultiplied alpha, so over white a sample becomes c + (255 - a).
void AbgrRowToRgb(const uint32_t* abgr, uint8_t* rgb, unsigned width) {
    for (unsigned x = 0; x < width; ++x, rgb += 3) {
        const uint32_t pixel = abgr[x];
        const unsigned lift = 255 - (pixel >> 24);
        for (unsigned channel = 0; channel < 3; ++channel) {
            const unsigned value = ((pixel >> (8 * channel)) & 0xFF) + lift;
            rgb[channel] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    }
}

// The embedded ICC profile (tag 34675), or an empty span.
std::span<const uint8_t> EmbeddedProfile(TIFF* tiff) {
    uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) == 0 || data == nullptr) return {};
    return {static_cast<const uint8_t*>(data), size};
}

// Colour channels a profile must describe: 1 for grey (black is 0), 3 for RGB-like samples;
// 0 (none fits) for what libtiff has already turned into other colours, such as CIE L*a*b*.
unsigned ProfileChannels(TIFF* tiff) {
    uint16_t photometric = 0;
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0) return 0;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK: return 1;
        case PHOTOMETRIC_RGB:
        case PHOTOMETRIC_PALETTE:
        case PHOTOMETRIC_YCBCR: return 3;
        default: return 0;
    }
}

ImgHandle DecodeFirstPage(TiffFile& file, unsigned* width, unsigned* height, unsigned minLongSide) {
    TiffPixelReader reader;
    if (const int code = reader.Begin(file.get()); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    const std::span<const uint8_t> profile = EmbeddedProfile(file.get());
    std::optional<colour::CmykConverter> cmyk;
    if (reader.cmyk()) cmyk.emplace(profile, /*inverted=*/false);
    const unsigned factor = ReductionFactor(reader.width(), reader.height(), minLongSide);
    RowReducer pixels;
    if (pixels.Begin(reader.width(), reader.height(), factor) != IMG_ERR_NONE) return nullptr;
    const auto bandWords = PixelBytes(reader.width(), reader.band_rows(), 1);
    if (!bandWords) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    // Zeroed, so rows that a damaged strip leaves undecoded come out black, never as stale memory;
    // calloc gives a large band as untouched zero pages, so only what is decoded becomes resident.
    const std::unique_ptr<uint32_t[], FreeBlock> band(
        static_cast<uint32_t*>(std::calloc(*bandWords, sizeof(uint32_t))));
    if (!band) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);

    const unsigned rows = reader.height();
    if (const int decoded = WithProgress(
            rows,
            [&](ProgressTicker& ticker) -> int {
                for (unsigned first = 0; first < rows; first += reader.band_rows()) {
                    const unsigned count =
                        rows - first < reader.band_rows() ? rows - first : reader.band_rows();
                    const int code = reader.ReadBand(first, count, band.get());
                    if (file.CutShort()) return IMG_ERR_FILE_READ;
                    if (code != IMG_ERR_NONE) return code;
                    for (unsigned i = 0; i < count; ++i) {
                        const uint32_t* row = band.get() + size_t{i} * reader.width();
                        if (cmyk) {
                            cmyk->Convert(reinterpret_cast<const uint8_t*>(row),
                                          pixels.Row(first + i), reader.width());
                        } else {
                            AbgrRowToRgb(row, pixels.Row(first + i), reader.width());
                        }
                        pixels.Done(first + i);
                    }
                    // The band's strips or tiles are decoded: their file pages need not stay
                    // resident.
                    file.ReleaseMappedPages();
                    if (!ticker.Tick(first + count)) return IMG_ERR_CANCELLED;
                }
                return file.CutShort() ? IMG_ERR_FILE_READ : IMG_ERR_NONE;
            });
        decoded != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(decoded);
    }
    *width = pixels.width();
    *height = pixels.height();
    UniqueHandle picture = pixels.Release();
    // Converted once, on the picture as reduced (CMYK went through its profile row by row).
    if (!cmyk) {
        colour::ConvertToSrgb(HandleBytes(picture), size_t{*width} * *height,
                              colour::EmbeddedColours(profile, ProfileChannels(file.get())));
    }
    Succeed();
    return picture.release();
}

}  // namespace

ImgHandle ReadTiffMemory(const uint8_t* data, size_t size, unsigned* width, unsigned* height) {
    return ReadTiffMemoryReduced(data, size, width, height, UINT_MAX);
}

ImgHandle ReadTiffMemoryReduced(const uint8_t* data, size_t size, unsigned* width, unsigned* height,
                                unsigned minLongSide) {
    TiffFile file;
    if (const int code = file.OpenMemory(data, size); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    return DecodeFirstPage(file, width, height, minLongSide);
}

}  // namespace imgdll::tiff

namespace {

ImgHandle ReadTiffFile(const char* file, unsigned* width, unsigned* height, unsigned minLongSide) {
    // libtiff's `struct tiff` is in the global namespace, so the library's namespace is spelled
    // out here.
    if (file == nullptr || width == nullptr || height == nullptr) {
        return imgdll::FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    // libtiff opens (and maps) the file itself; this check gives folders and missing files
    // their own code.
    if (!imgdll::OpenForReading(file)) return imgdll::FailNull<ImgMemory>(IMG_ERR_FILE_OPEN);
    imgdll::tiff::TiffFile opened;
    if (const int code = opened.OpenFile(file); code != IMG_ERR_NONE) {
        return imgdll::FailNull<ImgMemory>(code);
    }
    return imgdll::tiff::DecodeFirstPage(opened, width, height, minLongSide);
}

}  // namespace

extern "C" ImgHandle imgdll_read_tiff(const char* file, unsigned* width, unsigned* height) {
    return ReadTiffFile(file, width, height, UINT_MAX);
}

extern "C" ImgHandle imgdll_read_tiff_reduced(const char* file, unsigned* width, unsigned* height,
                                              unsigned minLongSide) {
    return ReadTiffFile(file, width, height, minLongSide);
}
