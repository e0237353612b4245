// The public operations served by companion modules, in the shared library: each call loads
// its module on first use. A missing module is an installation fault: IMG_ERR_INTERNAL.
#include "deferred/deferred_entries.h"
#include "deferred/module_loader.h"
#include "library_state.h"

extern "C" ImgHandle ImgReadTiff(const char* file, unsigned* width, unsigned* height) {
    static auto* const read = imgdll::DeferredFunction<decltype(imgdll_read_tiff)>(
        imgdll::kTiffModule, "imgdll_read_tiff");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height);
}

extern "C" ImgHandle ImgReadTiffReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned min_long_side) {
    static auto* const read = imgdll::DeferredFunction<decltype(imgdll_read_tiff_reduced)>(
        imgdll::kTiffModule, "imgdll_read_tiff_reduced");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height, min_long_side);
}

extern "C" int ImgQuantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                           int colours, ImgPaletteEntry* palette) {
    static auto* const quantize = imgdll::DeferredFunction<decltype(imgdll_quantize)>(
        imgdll::kQuantizeModule, "imgdll_quantize");
    if (quantize == nullptr) return imgdll::Fail(IMG_ERR_INTERNAL);
    return quantize(rgb, indices, width, height, colours, palette);
}

extern "C" ImgHandle ImgReadHeif(const char* file, unsigned* width, unsigned* height) {
    static auto* const read = imgdll::DeferredFunction<decltype(imgdll_read_heif)>(
        imgdll::kHeifModule, "imgdll_read_heif");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height);
}

extern "C" ImgHandle ImgReadHeifReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned min_long_side) {
    static auto* const read = imgdll::DeferredFunction<decltype(imgdll_read_heif_reduced)>(
        imgdll::kHeifModule, "imgdll_read_heif_reduced");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height, min_long_side);
}

extern "C" int ImgWriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, const ImgPictureInfo* info) {
    static auto* const write = imgdll::DeferredFunction<decltype(imgdll_write_avif)>(
        imgdll::kHeifModule, "imgdll_write_avif");
    if (write == nullptr) return imgdll::Fail(IMG_ERR_INTERNAL);
    return write(file, rgb, width, height, quality, info);
}

extern "C" ImgHandle ImgReadJxl(const char* file, unsigned* width, unsigned* height) {
    static auto* const read =
        imgdll::DeferredFunction<decltype(imgdll_read_jxl)>(imgdll::kJxlModule, "imgdll_read_jxl");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height);
}

extern "C" ImgHandle ImgReadJxlReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned min_long_side) {
    static auto* const read = imgdll::DeferredFunction<decltype(imgdll_read_jxl_reduced)>(
        imgdll::kJxlModule, "imgdll_read_jxl_reduced");
    if (read == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file, width, height, min_long_side);
}

ImgHandle imgdll::ReadHeifPictureInfo(const char* file) {
    static auto* const read = DeferredFunction<decltype(imgdll_read_heif_picture_info)>(
        kHeifModule, "imgdll_read_heif_picture_info");
    if (read == nullptr) return FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return read(file);
}
