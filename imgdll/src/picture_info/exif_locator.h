// Finds the EXIF block inside a picture file's bytes, by the container's own structure.
#pragma once

#include "internal_export.h"

#include <cstdint>
#include <span>
#include <vector>

namespace imgdll::picture_info {

enum class ExifPlace {
    None,      // the file has no EXIF block, or is not a kind this library reads
    Found,     // `block` is the TIFF-structured block, from its byte-order mark
    HeifItem,  // a HEIF/AVIF file: its Exif item is read through libheif
};

struct LocatedExif {
    ExifPlace place = ExifPlace::None;
    std::span<const uint8_t> block;
};

// The EXIF block of `file`: a JPEG's APP1 "Exif" segment, a PNG's eXIf chunk (or, failing that,
// its "Raw profile type exif" text, decoded into `decoded`), a TIFF file itself, a WebP's EXIF
// chunk, a JPEG XL container's Exif box. Never reads outside `file`; `decoded` grows to at most
// a few times a text chunk's size.
LocatedExif LocateExif(std::span<const uint8_t> file, std::vector<uint8_t>& decoded);

// The TIFF-structured block of an Exif item of HEIF (or a JPEG XL Exif box): a 4-byte big-endian
// offset to the TIFF header, then the bytes. Empty when the offset leads outside `item`. The
// HEIF module calls it too.
IMGDLL_INTERNAL std::span<const uint8_t> ExifAfterOffsetPrefix(std::span<const uint8_t> item);

}  // namespace imgdll::picture_info
