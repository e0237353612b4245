// Glue to libtiff: opening the first directory quietly and with a memory limit, and reading it
// in bands of rows. libtiff's RGBA interface reads every photometric interpretation and
// compression libtiff knows at 8 and 16 bits; what it refuses (other unsigned sample depths,
// such as 2-bit RGB or 16-bit CMYK) is unpacked here from the decoded strips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct tiff TIFF;
typedef struct _TIFFRGBAImage TIFFRGBAImage;  // NOLINT(bugprone-reserved-identifier): libtiff's

namespace imgdll::tiff {

// An open TIFF at its first directory; libtiff's warnings and errors are not printed.
class TiffFile {
public:
    TiffFile();
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    // IMG_ERR_NONE, IMG_ERR_FILE_OPEN, IMG_ERR_FILE_READ or IMG_ERR_NO_MEMORY.
    int OpenFile(const char* path);
    // `data` must outlive this object.
    int OpenMemory(const uint8_t* data, size_t size);

    TIFF* get() const { return m_tiff; }

    // Hands the pages of a mapped file back to the system; they are read again from the file
    // when libtiff next touches them. Called between bands, so a large file is never resident
    // in full.
    void ReleaseMappedPages();

    // True when the mapped file was shortened while it was read: the bytes past its new end
    // read as zeros, so what was decoded is not the file's.
    bool CutShort() const;

    struct MemorySource;
    struct FileSource;

private:
    TIFF* m_tiff = nullptr;
    std::unique_ptr<MemorySource> m_memory;
    std::unique_ptr<FileSource> m_file;
};

// The first directory as 8-bit ABGR words (libtiff's packing: red in the low byte, alpha
// premultiplied), top row first, in bands of whole strips or tiles. Stripped CMYK comes as its
// own samples instead, four bytes C M Y K (0 = no ink) per word, for the caller to convert
// through a profile; tiled CMYK goes through libtiff's product of inverse inks.
class TiffPixelReader {
public:
    TiffPixelReader();
    ~TiffPixelReader();
    TiffPixelReader(const TiffPixelReader&) = delete;
    TiffPixelReader& operator=(const TiffPixelReader&) = delete;

    // IMG_ERR_NONE, IMG_ERR_FILE_READ when the directory cannot be converted, or
    // IMG_ERR_NO_MEMORY.
    int Begin(TIFF* tiff);

    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    unsigned band_rows() const { return m_bandRows; }
    // The raster holds C M Y K bytes (alpha is dropped) rather than ABGR words.
    bool cmyk() const { return m_cmyk; }

    // Reads rows [firstRow, firstRow + rows) into `raster` (width x rows words); firstRow is
    // a multiple of bandRows(). IMG_ERR_NONE, IMG_ERR_FILE_READ or IMG_ERR_NO_MEMORY.
    int ReadBand(unsigned firstRow, unsigned rows, uint32_t* raster);

private:
    int BeginRgba(TIFF* tiff);
    int BeginSamples(TIFF* tiff);
    int ReadRgbaBand(unsigned firstRow, unsigned rows, uint32_t* raster);
    int ReadSampleBand(unsigned firstRow, unsigned rows, uint32_t* raster);

    TIFF* m_tiff = nullptr;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_bandRows = 0;
    bool m_cmyk = false;

    // libtiff's RGBA reader, when it takes the directory.
    std::unique_ptr<TIFFRGBAImage> m_rgba;
    bool m_rgbaBegun = false;
    bool m_flipped = false;

    // Otherwise: the directory's layout for unpacking samples ourselves.
    struct SampleLayout;
    std::unique_ptr<SampleLayout> m_samples;
};

}  // namespace imgdll::tiff
