// The public operations served by companion modules, in the static builds, where the modules'
// code is linked in.
#include "deferred/deferred_entries.h"

// A direct call, so an absent entry point shows up when linking and there is no IMG_ERR_INTERNAL
// path as in deferred_bindings.cpp. Both files define the same functions, so a binary can link
// only one of them.
extern "C" ImgHandle ImgReadTiff(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_tiff(file, width, height);
}

extern "C" ImgHandle ImgReadTiffReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    return imgdll_read_tiff_reduced(file, width, height, minLongSide);
}

extern "C" int ImgQuantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                           int colours, ImgPaletteEntry* palette) {
    return imgdll_quantize(rgb, indices, width, height, colours, palette);
}

extern "C" ImgHandle ImgReadHeif(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_heif(file, width, height);
}

extern "C" ImgHandle ImgReadHeifReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    return imgdll_read_heif_reduced(file, width, height, minLongSide);
}

// Width and height have the same type, so swapping them in the call would still compile; keep the
// order of the declaration.
extern "C" int ImgWriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, const ImgPictureInfo* info) {
    return imgdll_write_avif(file, rgb, width, height, quality, info);
}

// The handle goes straight to the caller; nothing here keeps or frees it.
extern "C" ImgHandle ImgEncodeAvif(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                   const ImgPictureInfo* info) {
    return imgdll_encode_avif(rgb, width, height, quality, info);
}

extern "C" ImgHandle ImgReadJxl(const char* file, unsigned* width, unsigned* height) {
    return imgdll_read_jxl(file, width, height);
}

extern "C" ImgHandle ImgReadJxlReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned minLongSide) {
    return imgdll_read_jxl_reduced(file, width, height, minLongSide);
}

// The qualified name ties this to the declaration in namespace imgdll; without it this would
// define a separate global function and callers would not link.
ImgHandle imgdll::ReadHeifPictureInfo(const char* file) {
    return imgdll_read_heif_picture_info(file);
}
