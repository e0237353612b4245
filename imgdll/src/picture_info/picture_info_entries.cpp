// Picture information (not yet served): no file has any, and the writers carry none.
#include "library_state.h"

extern "C" ImgHandle ImgReadPictureInfo(const char*) {
    imgdll::Succeed();
    return nullptr;
}

extern "C" int ImgWriteJpegWithInfo(const char* file, const uint8_t* rgb, unsigned width,
                                    unsigned height, int quality, int progressive,
                                    const ImgPictureInfo*) {
    return ImgWriteJpeg(file, rgb, width, height, quality, 1, progressive);
}

extern "C" int ImgWritePng24WithInfo(const char* file, const uint8_t* rgb, unsigned width,
                                     unsigned height, const ImgPictureInfo*) {
    return ImgWritePng24(file, rgb, width, height, 0, 0);
}

extern "C" int ImgWritePng8WithInfo(const char* file, const uint8_t* indices, unsigned width,
                                    unsigned height, int colours, const ImgPaletteEntry* palette,
                                    const ImgPictureInfo*) {
    return ImgWritePng8(file, indices, width, height, colours, palette, 0, 0);
}
