// The parts of the library whose codec libraries are costly to load: libtiff brings webp, zstd,
// lzma, Lerc, jbig and deflate with it, libimagequant brings OpenMP, libheif brings the HEVC and
// AV1 codecs, libjxl brings highway and brotli. The shared library keeps
// them in companion modules loaded on first use (deferred_bindings.cpp), so a program that
// never reads a TIFF or quantizes starts without them; the static builds link them directly
// (linked_bindings.cpp). Each entry point behaves exactly as the public operation it serves.
#pragma once

#include "imaging_library.h"

extern "C" {

// ImgReadTiff, in libimgdll_tiff.so.
IMG_API ImgHandle imgdll_read_tiff(const char* file, unsigned* width, unsigned* height);
// ImgReadTiffReduced, in libimgdll_tiff.so.
IMG_API ImgHandle imgdll_read_tiff_reduced(const char* file, unsigned* width, unsigned* height,
                                           unsigned minLongSide);

// ImgReadHeif, ImgReadHeifReduced, ImgEncodeAvif and ImgWriteAvif, in libimgdll_heif.so.
IMG_API ImgHandle imgdll_read_heif(const char* file, unsigned* width, unsigned* height);
IMG_API ImgHandle imgdll_read_heif_reduced(const char* file, unsigned* width, unsigned* height,
                                           unsigned minLongSide);
IMG_API ImgHandle imgdll_encode_avif(const uint8_t* rgb, unsigned width, unsigned height,
                                     int quality, const ImgPictureInfo* info);
IMG_API int imgdll_write_avif(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                              int quality, const ImgPictureInfo* info);
// ImgReadPictureInfo's reading of a HEIF/AVIF file's Exif item, in libimgdll_heif.so.
IMG_API ImgHandle imgdll_read_heif_picture_info(const char* file);

// ImgReadJxl and ImgReadJxlReduced, in libimgdll_jxl.so.
IMG_API ImgHandle imgdll_read_jxl(const char* file, unsigned* width, unsigned* height);
IMG_API ImgHandle imgdll_read_jxl_reduced(const char* file, unsigned* width, unsigned* height,
                                          unsigned minLongSide);

// ImgQuantize, in libimgdll_quantize.so.
IMG_API int imgdll_quantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                            int colours, ImgPaletteEntry* palette);

}  // extern "C"

namespace imgdll {

inline constexpr const char* kTiffModule = "libimgdll_tiff.so";
inline constexpr const char* kQuantizeModule = "libimgdll_quantize.so";
inline constexpr const char* kHeifModule = "libimgdll_heif.so";
inline constexpr const char* kJxlModule = "libimgdll_jxl.so";

// ImgReadPictureInfo for a HEIF/AVIF file (imgdll_read_heif_picture_info).
ImgHandle ReadHeifPictureInfo(const char* file);

}  // namespace imgdll
