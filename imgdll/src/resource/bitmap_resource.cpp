// Bitmap resources: a program's table of BMP, packed-DIB or PNG bytes, decoded on demand into a
// bitmap object that keeps the RGB pixels until it is deleted.
#include "bmp/bmp_decoder.h"
#include "library_state.h"
#include "memory_handle.h"

#include <png.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <span>

// Looks a resource up by id, picks a decoder from its first bytes and keeps the result as RGB
// pixels in a heap object. The caller owns that object from a successful load until
// ImgDeleteBitmap. Each conversion to RGB hands out a separate copy, so it stays valid after the
// bitmap is deleted.
struct ImgBitmap {
    imgdll::RgbImage image;
};

namespace imgdll {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
    // The size test comes first so that a resource shorter than the prefix is never read past its
    // end.
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// A packed DIB starts with the size of one of the known BITMAPINFOHEADER versions.
bool IsPackedDib(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return false;
    // The top byte is widened first, as shifting a value of 128 or more by 24 would overflow an
    // int. A BMP file cannot pass for a DIB: its leading "BM" makes the low 16 bits 0x4D42, or
    // 19778, far above 124.
    const uint32_t size =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t{bytes[3]} << 24);
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// PNG through libpng's simplified API, alpha composited over white.
int DecodePng(std::span<const uint8_t> bytes, RgbImage& out) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return IMG_ERR_FILE_READ;
    }
    // Set after the begin call, which fills in the file's own format; libpng then converts grey,
    // palette and 16-bit pictures to three bytes per pixel.
    png.format = PNG_FORMAT_RGB;
    UniqueHandle pixels = NewRgbHandle(png.width, png.height);
    if (!pixels) {
        // The begin call left read state attached to png, which has to be freed when the read is
        // abandoned.
        png_image_free(&png);
        return IMG_ERR_NO_MEMORY;
    }
    const png_color white{255, 255, 255};
    // A row stride of 0 means rows packed without padding, the layout ImgBitmapToRgb relies on
    // when it copies width * height * 3 bytes.
    if (!png_image_finish_read(&png, &white, HandleBytes(pixels), 0, nullptr)) {
        png_image_free(&png);
        return IMG_ERR_FILE_READ;
    }
    out.width = png.width;
    out.height = png.height;
    out.pixels = std::move(pixels);
    return IMG_ERR_NONE;
}

int DecodeResource(std::span<const uint8_t> bytes, RgbImage& out) {
    if (StartsWith(bytes, kPngSignature)) return DecodePng(bytes, out);
    if (IsPackedDib(bytes)) return bmp::DecodePackedDib(bytes, out);
    return bmp::DecodeBmpFile(bytes, out, false);
}

}  // namespace
}  // namespace imgdll

extern "C" {

// The palette is not needed: bitmaps are kept as true colour.
ImgBitmapHandle ImgLoadBitmapResource(const ImgModule* module, int resourceId,
                                      const ImgPaletteEntry* /*palette*/) {
    using namespace imgdll;
    if (module == nullptr || (module->resources == nullptr && module->count != 0)) {
        return FailNull<ImgBitmap>(IMG_ERR_BAD_PARAM);
    }
    // The first entry with the id wins, even if its data is null or fails to decode. An empty
    // table ends in IMG_ERR_RESOURCE.
    for (size_t i = 0; i < module->count; ++i) {
        const ImgResource& resource = module->resources[i];
        if (resource.id != resourceId) continue;
        if (resource.data == nullptr) return FailNull<ImgBitmap>(IMG_ERR_BAD_BMP);
        auto bitmap = std::unique_ptr<ImgBitmap>(new (std::nothrow) ImgBitmap);
        if (!bitmap) return FailNull<ImgBitmap>(IMG_ERR_NO_MEMORY);
        const int code = DecodeResource({resource.data, resource.size}, bitmap->image);
        if (code != IMG_ERR_NONE) return FailNull<ImgBitmap>(code);
        Succeed();
        return bitmap.release();
    }
    return FailNull<ImgBitmap>(IMG_ERR_RESOURCE);
}

ImgHandle ImgBitmapToRgb(ImgBitmapHandle bitmap, unsigned* width, unsigned* height,
                         const ImgPaletteEntry* /*palette*/) {
    using namespace imgdll;
    if (bitmap == nullptr || width == nullptr || height == nullptr || !bitmap->image.pixels) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    const RgbImage& image = bitmap->image;
    UniqueHandle copy = NewRgbHandle(image.width, image.height);
    if (!copy) return nullptr;
    // Widening to size_t comes before the multiplications; a 640 x 480 bitmap copies 921600 bytes.
    std::memcpy(HandleBytes(copy), HandleBytes(image.pixels),
                size_t{image.width} * image.height * 3);
    *width = image.width;
    *height = image.height;
    Succeed();
    return copy.release();
}

void ImgDeleteBitmap(ImgBitmapHandle bitmap) { delete bitmap; }

}  // extern "C"
