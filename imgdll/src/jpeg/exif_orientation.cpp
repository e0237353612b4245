#include "jpeg/exif_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace imgdll::jpeg {
namespace {

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

int ReadExifOrientation(const uint8_t* segment, size_t size) {
    if (segment == nullptr || size == 0 || size > UINT_MAX) return 1;
    std::unique_ptr<ExifData, ExifDataDeleter> exif(exif_data_new());
    if (!exif) return 1;
    // Read the tags as they are: no completion with defaults, no repairs.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), segment, static_cast<unsigned>(size));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->data == nullptr || entry->size < 2) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

UniqueHandle OrientPixels(const uint8_t* rgb, unsigned width, unsigned height, int orientation,
                          unsigned& outWidth, unsigned& outHeight) {
    const bool swaps = orientation >= 5;
    outWidth = swaps ? height : width;
    outHeight = swaps ? width : height;
    UniqueHandle oriented = NewRgbHandle(outWidth, outHeight);
    if (!oriented) return oriented;

    // Source pixel of output pixel (x, y), with W x H the source size:
    //   2: (W-1-x, y)  3: (W-1-x, H-1-y)  4: (x, H-1-y)      5: (y, x)
    //   6: (y, H-1-x)  7: (W-1-y, H-1-x)  8: (W-1-y, x)
    // The byte offset is linear in x and y: origin + x * stepX + y * stepY.
    const int64_t w = width, h = height, row = w * 3, lastX = (w - 1) * 3, lastY = (h - 1) * row;
    int64_t origin = 0, stepX = 3, stepY = row;
    switch (orientation) {
        case 2:
            origin = lastX;
            stepX = -3;
            stepY = row;
            break;
        case 3:
            origin = lastY + lastX;
            stepX = -3;
            stepY = -row;
            break;
        case 4:
            origin = lastY;
            stepX = 3;
            stepY = -row;
            break;
        case 5:
            origin = 0;
            stepX = row;
            stepY = 3;
            break;
        case 6:
            origin = lastY;
            stepX = -row;
            stepY = 3;
            break;
        case 7:
            origin = lastY + lastX;
            stepX = -row;
            stepY = -3;
            break;
        case 8:
            origin = lastX;
            stepX = row;
            stepY = -3;
            break;
        default: break;
    }

    // Tiles keep both the rows read and the rows written in cache for the quarter turns.
    constexpr unsigned kTile = 64;
    uint8_t* out = HandleBytes(oriented);
    const size_t outRow = size_t{outWidth} * 3;
    for (unsigned tileY = 0; tileY < outHeight; tileY += kTile) {
        const unsigned endY = std::min(outHeight, tileY + kTile);
        for (unsigned tileX = 0; tileX < outWidth; tileX += kTile) {
            const unsigned endX = std::min(outWidth, tileX + kTile);
            for (unsigned y = tileY; y < endY; ++y) {
                uint8_t* target = out + y * outRow + size_t{tileX} * 3;
                int64_t source = origin + int64_t{tileX} * stepX + int64_t{y} * stepY;
                for (unsigned x = tileX; x < endX; ++x, target += 3, source += stepX) {
                    std::memcpy(target, rgb + source, 3);
                }
            }
        }
    }
    return oriented;
}

}  // namespace imgdll::jpeg
