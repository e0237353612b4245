// The public operations served by companion modules, in the static builds, where the modules'
// code is linked in.
#include "deferred/deferred_entries.h"

extern "C" ImgHandle ImgReadTiff(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_tiff(file, width, height);
}

extern "C" ImgHandle ImgReadTiffReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned min_long_side) {
    return imgdll_read_tiff_reduced(file, width, height, min_long_side);
}

extern "C" int ImgQuantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                           int colours, ImgPaletteEntry* palette) {
    return imgdll_quantize(rgb, indices, width, height, colours, palette);
}
