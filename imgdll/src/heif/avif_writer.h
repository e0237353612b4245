// ImgWriteAvif's body and the choices behind it.
#pragma once

#include "imaging_library.h"

namespace imgdll::heif {

// AV1's largest side with libheif's encoders; larger pictures are refused as bad arguments.
inline constexpr unsigned kMaxAvifSide = 65536;

// The AVIF quality (libheif's 0-100 lossy quality) that matches JPEG quality `jpegQuality`
// (0-100, clamped): AVIF holds the same detail at a lower number, most of all at the high end.
int AvifQualityFor(int jpegQuality);

// ImgEncodeAvif: lossy AV1 through libheif's aom encoder, 4:2:0, 8 bits, marked sRGB, the EXIF
// block of `info` attached, as a handle holding the file's bytes.
ImgHandle EncodeAvifToMemory(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                             const ImgPictureInfo* info);

// ImgWriteAvif: lossy AV1 through libheif's aom encoder, 4:2:0, 8 bits, marked sRGB, the EXIF
// block of `info` attached; written through the library's one writer.
int WriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height, int quality,
              const ImgPictureInfo* info);

}  // namespace imgdll::heif
