// The WebP reader and writer (not yet served).
#include "library_state.h"

// Ends in IMG_ERR_INTERNAL whatever the arguments: they are unnamed, so the file is not opened and
// the width and height are left unwritten.
extern "C" ImgHandle ImgReadWebp(const char*, unsigned*, unsigned*) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}

extern "C" ImgHandle ImgReadWebpReduced(const char*, unsigned*, unsigned*, unsigned) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}

extern "C" int ImgWriteWebp(const char*, const uint8_t*, unsigned, unsigned, int,
                            const ImgPictureInfo*) {
    return imgdll::Fail(IMG_ERR_INTERNAL);
}
