// The JPEG XL module's entry points (not yet served).
#include "deferred/deferred_entries.h"
#include "library_state.h"

extern "C" ImgHandle imgdll_read_jxl(const char*, unsigned*, unsigned*) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}

extern "C" ImgHandle imgdll_read_jxl_reduced(const char*, unsigned*, unsigned*, unsigned) {
    return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
}
