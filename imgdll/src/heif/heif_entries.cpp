// The HEIF/AVIF module's entry points: ImgReadHeif, ImgReadHeifReduced, ImgEncodeAvif
// and ImgWriteAvif.
#include "codec_io/stream_reader.h"
#include "deferred/deferred_entries.h"
#include "heif/avif_writer.h"
#include "heif/heif_reader.h"

#include <climits>

// Shares the reduced read's path; UINT_MAX as the smallest long side asks for no reduction.
extern "C" ImgHandle imgdll_read_heif(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_heif_reduced(file, width, height, UINT_MAX);
}

extern "C" ImgHandle imgdll_read_heif_reduced(const char* file, unsigned* width, unsigned* height,
                                              unsigned minLongSide) {
    // The stream reader sets width and height only after decoding and conversion have succeeded.
    return imgdll::ReadFromFile(file, width, height, [&](std::FILE* stream) {
        return imgdll::heif::ReadHeifStreamReduced(stream, width, height, minLongSide);
    });
}

// A null file name is refused before any encoding, and the picture is encoded wholly in memory
// before the file writer is called.
extern "C" int imgdll_write_avif(const char* file, const uint8_t* rgb, unsigned width,
                                 unsigned height, int quality, const ImgPictureInfo* info) {
    return imgdll::heif::WriteAvif(file, rgb, width, height, quality, info);
}

// Quality is on the JPEG scale, clamped to 0-100 and then mapped: 80 becomes 70 + (5 * 14 + 7) /
// 15 = 75 for AVIF.
extern "C" ImgHandle imgdll_encode_avif(const uint8_t* rgb, unsigned width, unsigned height,
                                        int quality, const ImgPictureInfo* info) {
    return imgdll::heif::EncodeAvifToMemory(rgb, width, height, quality, info);
}
