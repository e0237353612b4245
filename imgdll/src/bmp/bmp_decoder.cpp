#include "bmp/bmp_decoder.h"

#include "bmp/dib_layout.h"
#include "bmp/dib_pixels.h"
#include "library_state.h"

#include <optional>

namespace imgdll::bmp {
namespace {

constexpr size_t kFileHeaderSize = 14;

int DecodeWithLayout(const ByteView& bytes, size_t header_pos, std::optional<uint64_t> bits_offset,
                     RgbImage& image, bool report_progress) {
    DibLayout layout;
    if (const int code = ParseDibLayout(bytes, header_pos, bits_offset, layout);
        code != IMG_ERR_NONE) {
        return code;
    }
    UniqueHandle pixels = NewRgbHandle(layout.width, layout.height);
    if (!pixels) return IMG_ERR_NO_MEMORY;

    std::optional<ProgressTicker> ticker;
    if (report_progress) ticker.emplace(layout.height);
    ProgressTicker* tick = ticker ? &*ticker : nullptr;
    const bool rle = layout.coding == DibCoding::kRle8 || layout.coding == DibCoding::kRle4 ||
                     layout.coding == DibCoding::kRle24;
    const int code = rle ? DecodeRle(bytes, layout, HandleBytes(pixels), tick)
                         : DecodeUncompressed(bytes, layout, HandleBytes(pixels), tick);
    if (code != IMG_ERR_NONE) return code;
    if (tick != nullptr && !tick->Finish()) return IMG_ERR_CANCELLED;

    image.width = layout.width;
    image.height = layout.height;
    image.pixels = std::move(pixels);
    return IMG_ERR_NONE;
}

}  // namespace

int DecodeBmpFile(std::span<const uint8_t> file, RgbImage& image, bool report_progress) {
    const ByteView bytes(file);
    // "BM"; the file size and reserved (OS/2 hotspot) fields are not trusted or needed.
    if (!bytes.Has(0, kFileHeaderSize) || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') {
        return IMG_ERR_BAD_BMP;
    }
    return DecodeWithLayout(bytes, kFileHeaderSize, bytes.U32(10), image, report_progress);
}

int DecodePackedDib(std::span<const uint8_t> dib, RgbImage& image) {
    return DecodeWithLayout(ByteView(dib), 0, std::nullopt, image, false);
}

}  // namespace imgdll::bmp
