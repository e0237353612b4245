/*
 * imaging_library.h - the C interface of imgdll, the imaging library of Trimora and Tessaly.
 *
 * Pixels
 *   An RGB buffer is width x height x 3 bytes, rows unpadded, counted from the top-left corner,
 *   each pixel R, G, B in that byte order. Sizes are unsigned 32-bit; every size computation is
 *   checked for overflow. No picture larger than IMG_MAX_PIXELS pixels is read or produced: such
 *   a request fails with IMG_ERR_NO_MEMORY.
 *
 * Colours
 *   ImgColorRef is a Windows-style COLORREF: red in the low byte, then green, then blue
 *   (0x00BBGGRR). IMG_RGB(r, g, b) builds one.
 *   Pictures are handed out in sRGB. A reader converts what its file declares (an embedded ICC
 *   profile; for HEIF and AVIF primaries and transfer) with Little CMS 2, relative colorimetric
 *   with black-point compensation, once, on the picture it returns (after the reduction of the
 *   ...Reduced readers). CMYK without a profile goes through imgdll_cmyk.icc, installed beside
 *   the library. A damaged profile, or one that does not describe the file's samples, is
 *   ignored without an error; untagged files are taken as sRGB.
 *
 * Memory handles
 *   Readers, ImgCropResize and ImgBitmapToRgb return an ImgHandle owning a block of pixels. The
 *   receiver locks it (ImgHandleLock gives the block's address), copies the pixels, unlocks it
 *   and frees it. A handle is freed exactly once with ImgHandleFree; freeing null does nothing.
 *   C++ callers use imaging_library_handle.hpp, whose owner does this on every path.
 *
 * Results and errors
 *   Every operation returns nonzero or a non-null handle on success. After a failure,
 *   ImgGetLastError() gives one of the IMG_ERR_ codes below; ImgErrorText() gives its text.
 *   The last error and the progress callback are kept per thread: a call never changes them on
 *   another thread. A failed call never leaves a partially written buffer owned by the library.
 *
 * Untrusted input
 *   Every file is untrusted. A malformed, truncated or hostile file gives a null handle and an
 *   error code; it never crashes, hangs or allocates without bound. A malformed file whose format
 *   has no code of its own (PNG, TIFF, PCX, WMF) reports IMG_ERR_FILE_READ.
 *
 * Ordinals
 *   The numbers in brackets are the historical ordinals of each operation, kept as documentation.
 */
#ifndef IMAGING_LIBRARY_H
#define IMAGING_LIBRARY_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(IMGDLL_BUILD)
#define IMG_API __declspec(dllexport)
#else
#define IMG_API __declspec(dllimport)
#endif
#else
#define IMG_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Error codes --------------------------------------------------------------------------- */

enum {
    IMG_ERR_NONE = 0,
    IMG_ERR_NO_MEMORY = 1,     /* "Error : out of memory"; also a picture too large to hold  */
    IMG_ERR_FILE_OPEN = 2,     /* "Error on file open"                                         */
    IMG_ERR_FILE_READ = 3,     /* "Error on file read"; malformed PNG, TIFF, PCX, WMF          */
    IMG_ERR_FILE_WRITE = 4,    /* "Error on file write"                                        */
    IMG_ERR_BAD_PARAM = 5,     /* "Bad user param"                                             */
    IMG_ERR_BAD_BMP = 6,       /* "Bad BMP file"                                               */
    IMG_ERR_RLE_BMP = 7,       /* "We don't do RLE BMP files" (not raised: RLE BMPs are read)  */
    IMG_ERR_BAD_GIF = 8,       /* "Bad GIF file"                                               */
    IMG_ERR_BAD_JPEG = 9,      /* "Bad jpg file"                                               */
    IMG_ERR_DEVICE = 10,       /* "Device error"                                               */
    IMG_ERR_GETDIBITS = 11,    /* "GetDIBits error"                                            */
    IMG_ERR_NO_GIF = 12,       /* "No GIF support.."                                           */
    IMG_ERR_RESOURCE = 13,     /* "Resource Not Found"                                         */
    IMG_ERR_CANCELLED = 14,    /* "Operation cancelled by callback"                            */
    IMG_ERR_PNG_INTERNAL = 16, /* "Internal PNG creation error - possibly bad params"          */
    IMG_ERR_INTERNAL = 17,     /* "Internal ImgDLL error"                                      */
    IMG_ERR_FONT = 18          /* "Font creation error"                                        */
};

/* Largest picture, in pixels, that any operation reads or produces (2^28). */
#define IMG_MAX_PIXELS (1u << 28)

/* [21] The code of the last failure on this thread; IMG_ERR_NONE after a success. */
IMG_API int ImgGetLastError(void);

/* The fixed text of an error code; "No error" for 0 and for unknown codes. Never null. */
IMG_API const char* ImgErrorText(int code);

/* ---- Colours and palettes ------------------------------------------------------------------ */

typedef uint32_t ImgColorRef;
#define IMG_RGB(r, g, b)                                                      \
    ((ImgColorRef)(((uint32_t)(uint8_t)(r)) | ((uint32_t)(uint8_t)(g) << 8) | \
                   ((uint32_t)(uint8_t)(b) << 16)))
#define IMG_GET_R(c) ((uint8_t)((c)&0xFF))
#define IMG_GET_G(c) ((uint8_t)(((c) >> 8) & 0xFF))
#define IMG_GET_B(c) ((uint8_t)(((c) >> 16) & 0xFF))

/* One entry of the palette area: four bytes, red, green, blue, flags (flags are 0). */
typedef struct ImgPaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
} ImgPaletteEntry;

/* The palette area filled by ImgQuantize and handed unchanged to an indexed writer. */
#define IMG_PALETTE_ENTRIES 256

/* ---- Memory handles ------------------------------------------------------------------------ */

typedef struct ImgMemory* ImgHandle;

/* Address of the block, or null (code IMG_ERR_BAD_PARAM) for a null handle. Locks nest. */
IMG_API void* ImgHandleLock(ImgHandle handle);
/* Releases one lock; returns nonzero while the block is still locked, as GlobalUnlock does. */
IMG_API int ImgHandleUnlock(ImgHandle handle);
/* Size of the block in bytes; 0 for a null handle. */
IMG_API size_t ImgHandleSize(ImgHandle handle);
/* Frees the block; null does nothing. */
IMG_API void ImgHandleFree(ImgHandle handle);

/* ---- Progress ------------------------------------------------------------------------------ */

/* Called with (done, total) as readers, writers, filters and resizers go. Return 1 to continue,
 * 0 to stop the operation, which then fails with IMG_ERR_CANCELLED. */
typedef int (*ImgProgressCallback)(unsigned done, unsigned total);

/* [45] Installs the callback for operations on the calling thread; null removes it. */
IMG_API int ImgSetProgressCallback(ImgProgressCallback callback);

/* ---- Readers ------------------------------------------------------------------------------- */
/* Each returns the pixels as an RGB block of width x height x 3 bytes, or null. A picture of more
 * than IMG_MAX_PIXELS (2^28 = 268,435,456) pixels is refused with IMG_ERR_NO_MEMORY, by the
 * reduced readers too: they accept exactly the files the full-size readers accept.
 *
 * The ...Reduced readers of PNG, GIF, TIFF, BMP and PCX average k x k blocks of the picture as they
 * decode it, k the largest whole number (at most 4096) that divides both the width and the height
 * (the aspect stays exact) and leaves the long side at least min_long_side; k = 1, the same as
 * the full-size reader, when none above 1 does (a prime side, for one). Each sample is the
 * rounded mean of its block. Rows are reduced as they arrive, so the reader holds the reduced
 * picture and a few rows (BMP and PCX files are mapped, and what the decoder has passed is
 * handed back as it goes, by the full-size readers too);
 * interlaced PNG and GIF frames are decoded at full size first and then reduced the same way,
 * with the same result, and a TIFF stored bottom-up is read in one band of the whole picture.
 * Errors and progress are those of the full-size reader. */

/* [2] JPEG: baseline, progressive, grayscale, CMYK/YCCK; the EXIF orientation is applied. */
IMG_API ImgHandle ImgReadJpeg(const char* file, unsigned* width, unsigned* height);
/* ImgReadJpeg decoding at the smallest of libjpeg's scales m/8, m in 1..8, that reduces the
 * picture's width and height to whole numbers exactly (the aspect stays exact) and keeps the
 * long side at least min_long_side; m = 8 (the same as ImgReadJpeg) when no smaller one does.
 * The EXIF orientation is applied to the reduced picture. */
IMG_API ImgHandle ImgReadJpegReduced(const char* file, unsigned* width, unsigned* height,
                                     unsigned min_long_side);
/* [7] BMP: 1/2/4/8/16/24/32 bits, bit fields, top-down, OS/2 headers, RLE4/RLE8. */
IMG_API ImgHandle ImgReadBmp(const char* file, unsigned* width, unsigned* height);
/* ImgReadBmp reducing by k x k blocks as it decodes (see above). */
IMG_API ImgHandle ImgReadBmpReduced(const char* file, unsigned* width, unsigned* height,
                                    unsigned min_long_side);
/* [53] PNG: every colour type and depth, interlaced; alpha composited over white. */
IMG_API ImgHandle ImgReadPng(const char* file, unsigned* width, unsigned* height);
/* ImgReadPng reducing by k x k blocks as it decodes (see above). */
IMG_API ImgHandle ImgReadPngReduced(const char* file, unsigned* width, unsigned* height,
                                    unsigned min_long_side);
/* [72] TIFF: the first page. Served by libimgdll_tiff.so beside the library, loaded on first use;
 * without it, IMG_ERR_INTERNAL. */
IMG_API ImgHandle ImgReadTiff(const char* file, unsigned* width, unsigned* height);
/* ImgReadTiff reducing by k x k blocks as it decodes (see above); also served by
 * libimgdll_tiff.so. */
IMG_API ImgHandle ImgReadTiffReduced(const char* file, unsigned* width, unsigned* height,
                                     unsigned min_long_side);
/* [81] PCX: 1/2/4/8-bit palette and 24-bit planar. */
IMG_API ImgHandle ImgReadPcx(const char* file, unsigned* width, unsigned* height);
/* ImgReadPcx reducing by k x k blocks as it decodes (see above). */
IMG_API ImgHandle ImgReadPcxReduced(const char* file, unsigned* width, unsigned* height,
                                    unsigned min_long_side);
/* [118] GIF: the first frame. *color receives the transparent colour when the file has one,
 * else the logical screen's background colour. */
IMG_API ImgHandle ImgReadGif(const char* file, unsigned* width, unsigned* height,
                             ImgColorRef* color);
/* ImgReadGif reducing the logical screen by k x k blocks as it decodes (see above); *color as
 * ImgReadGif gives it. */
IMG_API ImgHandle ImgReadGifReduced(const char* file, unsigned* width, unsigned* height,
                                    ImgColorRef* color, unsigned min_long_side);
/* [124] WMF, placeable or plain: rendered as large as fits max_width x max_height, keeping its
 * aspect, over the background colour. */
IMG_API ImgHandle ImgReadWmf(const char* file, unsigned* width, unsigned* height,
                             unsigned max_width, unsigned max_height, ImgColorRef background);

/* The formats of today's cameras and web pages. Each reader returns an RGB block like the readers
 * above (alpha composited over white; 10- and 12-bit samples rounded to 8), refuses a picture of
 * more than IMG_MAX_PIXELS pixels with IMG_ERR_NO_MEMORY before allocating it, and reports a
 * malformed or truncated file with IMG_ERR_FILE_READ. The ...Reduced variants keep the long side
 * at least min_long_side as the reduced readers above do; UINT_MAX reads at full size. */

/* HEIF (HEIC) and AVIF: the primary image, with the rotation, mirror and cropping the file gives
 * applied, converted to sRGB from its ICC profile or colour code points. A file claiming more
 * pixels than its size can hold, or a side of 32768 pixels or more, is refused before decoding
 * (IMG_ERR_FILE_READ and IMG_ERR_NO_MEMORY). libheif decodes whole pictures only, and converts
 * them to planar RGB itself: both reads take those planes as libheif leaves them (no interleaved
 * copy), and the reduced read averages k x k blocks of them as it builds its rows, so it holds
 * the decoder's full picture for a while but never a full RGB copy of its own. Its pixels are
 * the full read's block averages. Progress is reported as rows are converted, after the
 * decoding. Served by libimgdll_heif.so beside the library, loaded on first use;
 * without it, IMG_ERR_INTERNAL. */
IMG_API ImgHandle ImgReadHeif(const char* file, unsigned* width, unsigned* height);
IMG_API ImgHandle ImgReadHeifReduced(const char* file, unsigned* width, unsigned* height,
                                     unsigned min_long_side);
/* WebP: lossy, lossless, with or without alpha; the first frame of an animation. A lossy file
 * too short for the size it claims (less than one bit a 16 x 16 macroblock) is IMG_ERR_FILE_READ.
 * The reduced reader decodes at width / k x height / k, k as for the readers above, scaled by
 * libwebp: an area average of the picture over white within rounding, and for lossy files within
 * a few levels of it (libwebp scales before converting YUV to RGB). An animation's first frame is
 * reduced by k x k blocks exactly as above. */
IMG_API ImgHandle ImgReadWebp(const char* file, unsigned* width, unsigned* height);
IMG_API ImgHandle ImgReadWebpReduced(const char* file, unsigned* width, unsigned* height,
                                     unsigned min_long_side);
/* JPEG XL, bare codestream or container; the first frame, with the orientation it gives applied.
 * Every four channels (colour and extra) count against IMG_MAX_PIXELS as a picture of their own.
 * The reduced reader averages k x k blocks exactly as the readers above, as libjxl hands out the
 * rows (it decodes at full size); reduced by 8 or more, a lossy file larger than one group is
 * read only as far as its eighth-size (DC) picture, within a few levels of that. Served by
 * libimgdll_jxl.so beside the library, loaded on first use; without it, IMG_ERR_INTERNAL. */
IMG_API ImgHandle ImgReadJxl(const char* file, unsigned* width, unsigned* height);
IMG_API ImgHandle ImgReadJxlReduced(const char* file, unsigned* width, unsigned* height,
                                    unsigned min_long_side);

/* ---- Picture information ------------------------------------------------------------------- */
/* The information about a photo that may travel with a picture made from it: an EXIF block
 * (TIFF-structured, starting at its byte-order mark "II" or "MM", without the "Exif\0\0"
 * prefix). */
typedef struct ImgPictureInfo {
    const uint8_t* exif;
    size_t exif_size;
} ImgPictureInfo;

/* The picture information of `file` that a written picture may carry, as an EXIF block in a
 * handle: the date and time taken with its offset, camera make and model, lens, exposure values,
 * author, copyright and description. Never location (no GPS directory), maker notes, serial
 * numbers or a thumbnail; the orientation is 1. Null with IMG_ERR_NONE when the file has none
 * of these (or is not a picture this library reads); null with an error code when the file
 * cannot be opened or read. */
IMG_API ImgHandle ImgReadPictureInfo(const char* file);

/* ---- Writers ------------------------------------------------------------------------------- */
/* An existing regular file (or the file a symbolic link leads to; the link stays) is replaced
 * atomically and durably, keeping its permission bits and, where the process may, its owner; a
 * failed write leaves it as it was and leaves no temporary file. Hard links to a replaced file keep
 * the old contents. A device or FIFO is written in place, never replaced; a FIFO without a reader
 * fails with IMG_ERR_FILE_OPEN at once. */

/* [1] JPEG with quality 0-100 (reserved must be 1), baseline (0) or progressive (1), optimised
 * Huffman tables. */
IMG_API int ImgWriteJpeg(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                         int quality, int reserved, int progressive);
/* [58] 24-bit PNG (both reserved arguments 0). */
IMG_API int ImgWritePng24(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                          int reserved1, int reserved2);
/* [5] 24-bit BMP. */
IMG_API int ImgWriteBmp24(const char* file, const uint8_t* rgb, unsigned width, unsigned height);
/* [57] 8-bit palette PNG of `colours` entries (1-256) from one index byte per pixel. */
IMG_API int ImgWritePng8(const char* file, const uint8_t* indices, unsigned width, unsigned height,
                         int colours, const ImgPaletteEntry* palette, int reserved1, int reserved2);
/* [6] Indexed BMP: bits 8 with 256 colours or bits 4 with 16 colours. */
IMG_API int ImgWriteBmpIndexed(const char* file, const uint8_t* indices, unsigned width,
                               unsigned height, int bits, int colours,
                               const ImgPaletteEntry* palette);
/* [117] GIF89a of 256 colours whose palette entry equal to `transparent` (the first such entry)
 * is marked transparent; reserved is -1. */
IMG_API int ImgWriteIndexedTransparent(const char* file, const uint8_t* indices, unsigned width,
                                       unsigned height, ImgColorRef transparent, int reserved,
                                       const ImgPaletteEntry* palette);

/* The writers above that can carry picture information (info null, or its exif_size 0: none).
 * The PNG writers also mark the file as sRGB. */
IMG_API int ImgWriteJpegWithInfo(const char* file, const uint8_t* rgb, unsigned width,
                                 unsigned height, int quality, int progressive,
                                 const ImgPictureInfo* info);
IMG_API int ImgWritePng24WithInfo(const char* file, const uint8_t* rgb, unsigned width,
                                  unsigned height, const ImgPictureInfo* info);
IMG_API int ImgWritePng8WithInfo(const char* file, const uint8_t* indices, unsigned width,
                                 unsigned height, int colours, const ImgPaletteEntry* palette,
                                 const ImgPictureInfo* info);
/* Lossy WebP, quality 0-100 as the JPEG writer's (clamped). Sides above 16383 are
 * IMG_ERR_BAD_PARAM. With `info` holding EXIF, the file carries it in an EXIF chunk. */
IMG_API int ImgWriteWebp(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                         int quality, const ImgPictureInfo* info);
/* AVIF, lossy, 8-bit 4:2:0, marked sRGB, with the EXIF block of `info` attached. Quality 0-100
 * (clamped) on the JPEG writer's scale: each JPEG quality maps to the AVIF quality that gives the
 * same PSNR, usually at a half to a third of the JPEG's size. Bad arguments (null pointers, a
 * zero side, a side above 65536, an EXIF size without bytes) are IMG_ERR_BAD_PARAM, a failing
 * encoder IMG_ERR_INTERNAL; the file is written as the writers above write theirs. Progress is
 * reported while the rows go to the encoder, not during its work. Served by libimgdll_heif.so
 * (see ImgReadHeif). */
IMG_API int ImgWriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                         int quality, const ImgPictureInfo* info);

/* ---- Encoders to memory --------------------------------------------------------------------- */
/* Each returns the whole file its writer above would write, byte for byte, as a handle the
 * caller frees (ImgHandleSize gives the file's size), or null with the writer's error code; the
 * writers are these encoders followed by ImgWriteFile's safe write. Arguments, limits and
 * progress are the writer's; nothing touches the disk. */
IMG_API ImgHandle ImgEncodeJpeg(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                int progressive, const ImgPictureInfo* info);
IMG_API ImgHandle ImgEncodePng24(const uint8_t* rgb, unsigned width, unsigned height,
                                 const ImgPictureInfo* info);
IMG_API ImgHandle ImgEncodePng8(const uint8_t* indices, unsigned width, unsigned height,
                                int colours, const ImgPaletteEntry* palette,
                                const ImgPictureInfo* info);
IMG_API ImgHandle ImgEncodeBmp24(const uint8_t* rgb, unsigned width, unsigned height);
IMG_API ImgHandle ImgEncodeBmpIndexed(const uint8_t* indices, unsigned width, unsigned height,
                                      int bits, int colours, const ImgPaletteEntry* palette);
IMG_API ImgHandle ImgEncodeWebp(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                const ImgPictureInfo* info);
/* Served by libimgdll_heif.so, as ImgWriteAvif. */
IMG_API ImgHandle ImgEncodeAvif(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                const ImgPictureInfo* info);

/* Writes `size` bytes as the whole of `file`, as safely as the writers above write pictures: an
 * existing file is replaced atomically (keeping its permission bits), a device or FIFO is written
 * in place, and a failure leaves the file as it was (IMG_ERR_FILE_OPEN, IMG_ERR_FILE_WRITE). Not
 * one of the historical operations: the programs' own small files go out this way. */
IMG_API int ImgWriteFile(const char* file, const void* data, size_t size);

/* [20] Reduces an RGB picture to `colours` (16 or 256, any of 2-256) colours: one index byte per
 * pixel into `indices`, the colours into the 256-entry palette area (unused entries zero).
 * Served by libimgdll_quantize.so beside the library, loaded on first use; without it,
 * IMG_ERR_INTERNAL. */
IMG_API int ImgQuantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                        int colours, ImgPaletteEntry* palette);

/* ---- Filters: src and dst are distinct buffers of width x height x 3 bytes ----------------- */

/* [27] Unsharp mask; amount 0-100, 0 copies unchanged. */
IMG_API int ImgSharpen(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                       int amount);
/* [28] Blur; amount 0-100, 0 copies unchanged. */
IMG_API int ImgSmooth(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                      int amount);
/* Channel bits of ImgFilter3x3's mask: a channel whose bit is clear is copied unchanged. */
#define IMG_CHANNEL_RED 1
#define IMG_CHANNEL_GREEN 2
#define IMG_CHANNEL_BLUE 4
/* [31] 3x3 convolution: dst = clamp(bias + scale * sum(coeff * neighbour)), rows of the
 * kernel top to bottom; edges repeat the border pixels. Callers pass bias 0.0, scale 1.0. */
IMG_API int ImgFilter3x3(const uint8_t* src, uint8_t* dst, unsigned width, unsigned height,
                         unsigned char channel_mask, double bias, double scale,
                         const double coefficients[9]);

/* ---- Geometry ------------------------------------------------------------------------------ */

/* [61] Bilinear resize of the whole picture into dst (dst_width x dst_height x 3 bytes). */
IMG_API int ImgResize(const uint8_t* src, unsigned src_width, unsigned src_height, uint8_t* dst,
                      unsigned dst_width, unsigned dst_height);
/* [89] Area averaging when reducing, bilinear when enlarging. */
IMG_API int ImgResizeAveraged(const uint8_t* src, unsigned src_width, unsigned src_height,
                              uint8_t* dst, unsigned dst_width, unsigned dst_height);
/* [39] Cuts out the inclusive rectangle (clipped to the picture) and scales it to
 * new_width x new_height with area averaging; returns the result as a handle. */
IMG_API ImgHandle ImgCropResize(const uint8_t* src, unsigned width, unsigned height, int left,
                                int top, int right, int bottom, unsigned new_width,
                                unsigned new_height);
/* [77] Turns the picture in place: 0 = 90, 1 = 180, 2 = 270 degrees clockwise. After a quarter
 * turn the buffer holds a height x width picture. */
IMG_API int ImgRotate(uint8_t* rgb, unsigned width, unsigned height, int code);
/* The same turns from src into dst, a buffer of the same byte count that src does not overlap;
 * src is left as it is. On failure (cancelled, bad arguments) dst holds no defined picture. */
IMG_API int ImgRotateInto(const uint8_t* src, unsigned width, unsigned height, int code,
                          uint8_t* dst);
/* [63] Fills the picture with one colour (reserved is 0). */
IMG_API int ImgFill(uint8_t* rgb, unsigned width, unsigned height, int reserved, ImgColorRef color);
/* [46] Blends src onto dst with its top-left corner at (x, y), clipped to dst; opacity 0.0-1.0. */
IMG_API int ImgPaste(uint8_t* dst, unsigned dst_width, unsigned dst_height, const uint8_t* src,
                     unsigned src_width, unsigned src_height, int x, int y, double opacity);

/* ---- Bitmap resources ---------------------------------------------------------------------- */
/* A program registers its bitmap resources in a table (its "module"); a resource is the bytes of
 * a BMP or PNG file. ImgLoadBitmapResource decodes one into a bitmap that the caller deletes. */

typedef struct ImgResource {
    int id;
    const uint8_t* data;
    size_t size;
} ImgResource;

typedef struct ImgModule {
    const ImgResource* resources;
    size_t count;
} ImgModule;

typedef struct ImgBitmap* ImgBitmapHandle;

/* [35] Null with IMG_ERR_RESOURCE when the id is not in the module; the palette argument may be
 * null (true-colour bitmaps need none). */
IMG_API ImgBitmapHandle ImgLoadBitmapResource(const ImgModule* module, int resource_id,
                                              const ImgPaletteEntry* palette);
/* [23] The bitmap's pixels as an RGB block, like a reader's. */
IMG_API ImgHandle ImgBitmapToRgb(ImgBitmapHandle bitmap, unsigned* width, unsigned* height,
                                 const ImgPaletteEntry* palette);
IMG_API void ImgDeleteBitmap(ImgBitmapHandle bitmap);

#ifdef __cplusplus
}
#endif

#endif /* IMAGING_LIBRARY_H */
