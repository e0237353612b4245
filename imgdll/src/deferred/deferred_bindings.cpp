// The public operations served by companion modules, in the shared library: each call loads
// its module on first use. A missing module is an installation fault: IMG_ERR_INTERNAL.
#include "deferred/deferred_entries.h"
#include "deferred/module_loader.h"
#include "library_state.h"

// The static pointer is set by the first call under the language's guard for local statics, so
// concurrent first calls do one lookup while the others wait for it. A null result is kept as
// well: later calls fail at once without another attempt.
extern "C" ImgHandle ImgReadTiff(const char* file, unsigned* width, unsigned* height) {
    // decltype takes only the type of the entry point and makes no reference to it, so this code
    // links without the module. The symbol name is a plain string the compiler cannot check, so it
    // must be kept equal to the declared name by hand.
    static auto* const kRead = imgdll::DeferredFunction<decltype(imgdll_read_tiff)>(
        imgdll::kTiffModule, "imgdll_read_tiff");
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file, width, height);
}

extern "C" ImgHandle ImgReadTiffReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    // A pointer of its own, apart from the one in ImgReadTiff: each function looks up its symbol
    // on its own first call.
    static auto* const kRead = imgdll::DeferredFunction<decltype(imgdll_read_tiff_reduced)>(
        imgdll::kTiffModule, "imgdll_read_tiff_reduced");
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file, width, height, minLongSide);
}

extern "C" int ImgQuantize(const uint8_t* rgb, uint8_t* indices, unsigned width, unsigned height,
                           int colours, ImgPaletteEntry* palette) {
    static auto* const kQuantize = imgdll::DeferredFunction<decltype(imgdll_quantize)>(
        imgdll::kQuantizeModule, "imgdll_quantize");
    // The result is an int and not a handle, so this path goes through Fail where the readers use
    // FailNull.
    if (kQuantize == nullptr) return imgdll::Fail(IMG_ERR_INTERNAL);
    return kQuantize(rgb, indices, width, height, colours, palette);
}

extern "C" ImgHandle ImgReadHeif(const char* file, unsigned* width, unsigned* height) {
    static auto* const kRead = imgdll::DeferredFunction<decltype(imgdll_read_heif)>(
        imgdll::kHeifModule, "imgdll_read_heif");
    // On this path width and height are left unwritten by this function.
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file, width, height);
}

extern "C" ImgHandle ImgReadHeifReduced(const char* file, unsigned* width, unsigned* height,
                                        unsigned minLongSide) {
    static auto* const kRead = imgdll::DeferredFunction<decltype(imgdll_read_heif_reduced)>(
        imgdll::kHeifModule, "imgdll_read_heif_reduced");
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file, width, height, minLongSide);
}

extern "C" int ImgWriteAvif(const char* file, const uint8_t* rgb, unsigned width, unsigned height,
                            int quality, const ImgPictureInfo* info) {
    // The AVIF writer comes from the same module as the HEIF readers, so both depend on the one
    // library being present.
    static auto* const kWrite = imgdll::DeferredFunction<decltype(imgdll_write_avif)>(
        imgdll::kHeifModule, "imgdll_write_avif");
    if (kWrite == nullptr) return imgdll::Fail(IMG_ERR_INTERNAL);
    return kWrite(file, rgb, width, height, quality, info);
}

extern "C" ImgHandle ImgEncodeAvif(const uint8_t* rgb, unsigned width, unsigned height, int quality,
                                   const ImgPictureInfo* info) {
    static auto* const kEncode = imgdll::DeferredFunction<decltype(imgdll_encode_avif)>(
        imgdll::kHeifModule, "imgdll_encode_avif");
    // FailNull here, although ImgWriteAvif uses Fail, because the encoded picture comes back as a
    // handle.
    if (kEncode == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kEncode(rgb, width, height, quality, info);
}

extern "C" ImgHandle ImgReadJxl(const char* file, unsigned* width, unsigned* height) {
    static auto* const kRead =
        imgdll::DeferredFunction<decltype(imgdll_read_jxl)>(imgdll::kJxlModule, "imgdll_read_jxl");
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file, width, height);
}

extern "C" ImgHandle ImgReadJxlReduced(const char* file, unsigned* width, unsigned* height,
                                       unsigned minLongSide) {
    static auto* const kRead = imgdll::DeferredFunction<decltype(imgdll_read_jxl_reduced)>(
        imgdll::kJxlModule, "imgdll_read_jxl_reduced");
    if (kRead == nullptr) return imgdll::FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    // minLongSide is passed on as given; no value, zero included, is treated specially here.
    return kRead(file, width, height, minLongSide);
}

// Has C++ linkage, unlike the operations above. The qualified name puts the body in the scope of
// namespace imgdll, which is why the constants and helpers need no prefix.
ImgHandle imgdll::ReadHeifPictureInfo(const char* file) {
    static auto* const kRead = DeferredFunction<decltype(imgdll_read_heif_picture_info)>(
        kHeifModule, "imgdll_read_heif_picture_info");
    if (kRead == nullptr) return FailNull<ImgMemory>(IMG_ERR_INTERNAL);
    return kRead(file);
}
