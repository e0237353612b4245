// The HEIF/AVIF module's entry points (not yet served).
#include "deferred/deferred_entries.h"
#include "library_state.h"

extern "C" ImgHandle imgdll_read_heif(const char*, unsigned*, unsigned*) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}

extern "C" ImgHandle imgdll_read_heif_reduced(const char*, unsigned*, unsigned*, unsigned) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}

extern "C" int imgdll_write_avif(const char*, const uint8_t*, unsigned, unsigned, int,
                                 const ImgPictureInfo*) {
    return imgdll::Fail(IMG_ERR_INTERNAL);
}
