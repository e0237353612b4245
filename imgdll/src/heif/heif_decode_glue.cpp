#include "heif/heif_decode_glue.h"

#include "imaging_library.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace imgdll::heif {

struct HeifDecoder {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    HeifHeader header;
    // The decoded picture's samples, once decoded: libheif's own planes (red, green, blue and
    // alpha, one sample each) when it hands them over, else one plane of interleaved samples.
    bool planar = false;
    std::array<const uint8_t*, 4> planes{};
    std::array<size_t, 4> strides{};
    unsigned planeBits = 8;
    unsigned alphaBits = 8;
    const uint8_t* plane = nullptr;  // interleaved
    size_t stride = 0;

    HeifDecoder() = default;
    HeifDecoder(const HeifDecoder&) = delete;
    HeifDecoder& operator=(const HeifDecoder&) = delete;
    ~HeifDecoder() {
        if (image != nullptr) heif_image_release(image);
        if (handle != nullptr) heif_image_handle_release(handle);
        if (context != nullptr) heif_context_free(context);
    }
};

void HeifDecoderDeleter::operator()(HeifDecoder* decoder) const { delete decoder; }

namespace {

// libheif's error as the library's code: its memory errors stay memory errors, everything else
// (unsupported, malformed, truncated, over a limit) is a file that cannot be read.
int CodeOf(const heif_error& error) {
    if (error.code == heif_error_Ok) return IMG_ERR_NONE;
    if (error.code == heif_error_Memory_allocation_error) return IMG_ERR_NO_MEMORY;
    return IMG_ERR_FILE_READ;
}

struct DecodingOptions {
    heif_decoding_options* options = heif_decoding_options_alloc();
    DecodingOptions() = default;
    DecodingOptions(const DecodingOptions&) = delete;
    DecodingOptions& operator=(const DecodingOptions&) = delete;
    ~DecodingOptions() { heif_decoding_options_free(options); }
};

// The largest tile side allowed however small the picture: tiles of a grid may be larger than
// the picture they are cropped to.
constexpr unsigned kSmallestTileLimit = 2048;

inline uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>(255 - ((255 - colour) * alpha + 127) / 255);
}

// A sample of `bits` bits (stored in 16, little-endian) rounded to 8 bits.
inline unsigned ToEight(const uint8_t* sample, unsigned max) {
    const unsigned value = sample[0] | unsigned{sample[1]} << 8;
    return (std::min(value, max) * 255 + max / 2) / max;
}

void ConvertRow(const uint8_t* in, uint8_t* rgb, unsigned width, const HeifHeader& header) {
    if (header.bits <= 8) {
        if (!header.hasAlpha) {
            std::memcpy(rgb, in, size_t{width} * 3);
            return;
        }
        for (unsigned x = 0; x < width; ++x, in += 4, rgb += 3) {
            rgb[0] = OverWhite(in[0], in[3]);
            rgb[1] = OverWhite(in[1], in[3]);
            rgb[2] = OverWhite(in[2], in[3]);
        }
        return;
    }
    const unsigned max = (1U << header.bits) - 1;
    const unsigned step = header.hasAlpha ? 8 : 6;
    for (unsigned x = 0; x < width; ++x, in += step, rgb += 3) {
        const unsigned r = ToEight(in, max), g = ToEight(in + 2, max), b = ToEight(in + 4, max);
        if (!header.hasAlpha) {
            rgb[0] = static_cast<uint8_t>(r);
            rgb[1] = static_cast<uint8_t>(g);
            rgb[2] = static_cast<uint8_t>(b);
            continue;
        }
        const unsigned a = ToEight(in + 6, max);
        rgb[0] = OverWhite(r, a);
        rgb[1] = OverWhite(g, a);
        rgb[2] = OverWhite(b, a);
    }
}

// One sample of a plane: a byte, or above 8 bits two bytes in the machine's order.
inline unsigned PlaneSample(const uint8_t* row, unsigned x, bool wide) {
    if (!wide) return row[x];
    uint16_t value = 0;
    std::memcpy(&value, row + size_t{x} * 2, 2);
    return value;
}

inline unsigned Rounded(unsigned value, unsigned max) {
    return (std::min(value, max) * 255 + max / 2) / max;
}

// Row y of the red, green, blue (and alpha) planes as interleaved 8-bit RGB, with the same
// rounding and compositing as ConvertRow.
void ConvertPlanarRow(const HeifDecoder& decoder, unsigned y, uint8_t* rgb) {
    const unsigned width = decoder.header.width;
    std::array<const uint8_t*, 4> rows{};
    for (size_t c = 0; c < 4; ++c) {
        if (decoder.planes[c] != nullptr) rows[c] = decoder.planes[c] + y * decoder.strides[c];
    }
    const bool alpha = rows[3] != nullptr;
    if (decoder.planeBits <= 8 && !alpha) {
        for (unsigned x = 0; x < width; ++x, rgb += 3) {
            rgb[0] = rows[0][x];
            rgb[1] = rows[1][x];
            rgb[2] = rows[2][x];
        }
        return;
    }
    const bool wide = decoder.planeBits > 8, wideAlpha = decoder.alphaBits > 8;
    const unsigned max = (1U << decoder.planeBits) - 1, alphaMax = (1U << decoder.alphaBits) - 1;
    for (unsigned x = 0; x < width; ++x, rgb += 3) {
        unsigned colour[3];
        for (size_t c = 0; c < 3; ++c) {
            colour[c] = wide ? Rounded(PlaneSample(rows[c], x, true), max) : rows[c][x];
        }
        if (!alpha) {
            for (size_t c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(colour[c]);
            continue;
        }
        const unsigned a =
            wideAlpha ? Rounded(PlaneSample(rows[3], x, true), alphaMax) : rows[3][x];
        for (size_t c = 0; c < 3; ++c) rgb[c] = OverWhite(colour[c], a);
    }
}

// The bits of one of the picture's planes if it is there at the picture's size, else 0.
unsigned PlaneBits(const heif_image* image, heif_channel channel, const HeifHeader& header) {
    if (heif_image_has_channel(image, channel) == 0 ||
        heif_image_get_width(image, channel) != static_cast<int>(header.width) ||
        heif_image_get_height(image, channel) != static_cast<int>(header.height)) {
        return 0;
    }
    const int range = heif_image_get_bits_per_pixel_range(image, channel);
    const int storage = heif_image_get_bits_per_pixel(image, channel);
    if (range < 1 || range > 16 || storage != (range > 8 ? 16 : 8)) return 0;
    return static_cast<unsigned>(range);
}

// Takes libheif's planes when the decoded picture is planar RGB of the header's size (libheif
// 1.15 converts YCbCr to that before anything else, so asking for its own layout spares the
// interleaved copy). IMG_ERR_NONE with decoder.planar set, IMG_ERR_NONE with it clear when the
// picture is in another layout, or IMG_ERR_FILE_READ.
int TakePlanes(HeifDecoder& decoder) {
    const HeifHeader& header = decoder.header;
    heif_image* image = decoder.image;
    if (heif_image_get_colorspace(image) != heif_colorspace_RGB ||
        heif_image_get_chroma_format(image) != heif_chroma_444 ||
        heif_image_is_premultiplied_alpha(image) != 0) {
        return IMG_ERR_NONE;
    }
    const std::array<heif_channel, 4> channels{heif_channel_R, heif_channel_G, heif_channel_B,
                                               heif_channel_Alpha};
    const unsigned bits = PlaneBits(image, heif_channel_R, header);
    if (bits == 0 || PlaneBits(image, heif_channel_G, header) != bits ||
        PlaneBits(image, heif_channel_B, header) != bits || (header.bits <= 8) != (bits <= 8)) {
        return IMG_ERR_FILE_READ;
    }
    unsigned alphaBits = 0;
    if (header.hasAlpha) {
        alphaBits = PlaneBits(image, heif_channel_Alpha, header);
        if (alphaBits == 0) return IMG_ERR_FILE_READ;
    }
    const size_t planeCount = header.hasAlpha ? 4 : 3;
    for (size_t c = 0; c < planeCount; ++c) {
        int stride = 0;
        decoder.planes[c] = heif_image_get_plane_readonly(image, channels[c], &stride);
        const size_t rowBytes = size_t{header.width} * ((c < 3 ? bits : alphaBits) > 8 ? 2 : 1);
        if (decoder.planes[c] == nullptr || stride <= 0 || static_cast<size_t>(stride) < rowBytes) {
            return IMG_ERR_FILE_READ;
        }
        decoder.strides[c] = static_cast<size_t>(stride);
    }
    decoder.planeBits = bits;
    decoder.alphaBits = alphaBits;
    decoder.planar = true;
    return IMG_ERR_NONE;
}

}  // namespace

int OpenHeif(std::span<const uint8_t> file, HeifDecoderPtr& decoder, HeifHeader& header) {
    // A quick look at the ftyp box first: libheif would also parse what is no HEIF at all.
    if (heif_check_filetype(file.data(), static_cast<int>(std::min<size_t>(file.size(), 64))) ==
        heif_filetype_no) {
        return IMG_ERR_FILE_READ;
    }
    decoder.reset(new (std::nothrow) HeifDecoder);
    if (!decoder) return IMG_ERR_NO_MEMORY;
    decoder->context = heif_context_alloc();
    if (decoder->context == nullptr) return IMG_ERR_NO_MEMORY;
    heif_context_set_maximum_image_size_limit(decoder->context, kHeifSideLimit);
    if (const int code = CodeOf(heif_context_read_from_memory_without_copy(
            decoder->context, file.data(), file.size(), nullptr));
        code != IMG_ERR_NONE) {
        return code;
    }
    if (const int code =
            CodeOf(heif_context_get_primary_image_handle(decoder->context, &decoder->handle));
        code != IMG_ERR_NONE) {
        return code;
    }
    const int width = heif_image_handle_get_width(decoder->handle);
    const int height = heif_image_handle_get_height(decoder->handle);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(decoder->handle);
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 16) return IMG_ERR_FILE_READ;
    header.width = static_cast<unsigned>(width);
    header.height = static_cast<unsigned>(height);
    header.bits = static_cast<unsigned>(bits);
    header.hasAlpha = heif_image_handle_has_alpha_channel(decoder->handle) != 0;
    decoder->header = header;
    return IMG_ERR_NONE;
}

namespace {

// Decodes into the interleaved layout libheif converts to: RGB or RGBA, 16 bits a sample above 8.
int DecodeInterleaved(HeifDecoder& decoder, const heif_decoding_options* options) {
    const HeifHeader& header = decoder.header;
    heif_chroma chroma =
        header.hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (header.bits > 8) {
        chroma = header.hasAlpha ? heif_chroma_interleaved_RRGGBBAA_LE
                                 : heif_chroma_interleaved_RRGGBB_LE;
    }
    if (const int code = CodeOf(heif_decode_image(decoder.handle, &decoder.image,
                                                  heif_colorspace_RGB, chroma, options));
        code != IMG_ERR_NONE) {
        return code;
    }
    // The decoded picture must be what the header promised, in the layout asked for: the coded
    // size can differ from the one the boxes claim, and the rows are read by that claim.
    if (heif_image_get_chroma_format(decoder.image) != chroma ||
        heif_image_get_width(decoder.image, heif_channel_interleaved) !=
            static_cast<int>(header.width) ||
        heif_image_get_height(decoder.image, heif_channel_interleaved) !=
            static_cast<int>(header.height)) {
        return IMG_ERR_FILE_READ;
    }
    const int planeBits =
        heif_image_get_bits_per_pixel_range(decoder.image, heif_channel_interleaved);
    if (planeBits < 1 || planeBits > 16 || (header.bits <= 8) != (planeBits <= 8)) {
        return IMG_ERR_FILE_READ;
    }
    decoder.planeBits = static_cast<unsigned>(planeBits);
    int stride = 0;
    decoder.plane = heif_image_get_plane_readonly(decoder.image, heif_channel_interleaved, &stride);
    const size_t pixelBytes = (planeBits > 8 ? 2 : 1) * (header.hasAlpha ? 4 : 3);
    if (decoder.plane == nullptr || stride <= 0 ||
        static_cast<size_t>(stride) < size_t{header.width} * pixelBytes) {
        return IMG_ERR_FILE_READ;
    }
    decoder.stride = static_cast<size_t>(stride);
    return IMG_ERR_NONE;
}

}  // namespace

int DecodeHeifImage(HeifDecoder& decoder) {
    const HeifHeader& header = decoder.header;
    // A grid's output size is given by its own box, not the one checked before decoding: from
    // here on libheif refuses any side (of the grid or a tile) beyond the checked one, with room
    // for tiles that overhang a small picture's edge.
    heif_context_set_maximum_image_size_limit(
        decoder.context,
        static_cast<int>(std::max({header.width, header.height, kSmallestTileLimit}) + 1));
    DecodingOptions options;
    if (options.options == nullptr) return IMG_ERR_NO_MEMORY;
    options.options->convert_hdr_to_8bit = 0;  // rounded here, not truncated
    // libheif's own layout first: it converts YCbCr to planar RGB whatever is asked for, and an
    // interleaved picture would be a second full-size copy (72 MB for 24 MP), made by one more
    // pass. Other layouts (monochrome, premultiplied alpha) take libheif's interleaving.
    if (const int code =
            CodeOf(heif_decode_image(decoder.handle, &decoder.image, heif_colorspace_undefined,
                                     heif_chroma_undefined, options.options));
        code != IMG_ERR_NONE) {
        return code;
    }
    if (const int code = TakePlanes(decoder); code != IMG_ERR_NONE || decoder.planar) return code;
    heif_image_release(decoder.image);
    decoder.image = nullptr;
    return DecodeInterleaved(decoder, options.options);
}

int ConvertHeifRows(const HeifDecoder& decoder, RowReducer& rows, const RowProgress& progress) {
    HeifHeader layout = decoder.header;
    layout.bits = decoder.planeBits;
    for (unsigned y = 0; y < layout.height; ++y) {
        if (decoder.planar) {
            ConvertPlanarRow(decoder, y, rows.Row(y));
        } else {
            ConvertRow(decoder.plane + size_t{y} * decoder.stride, rows.Row(y), layout.width,
                       layout);
        }
        rows.Done(y);
        if (!progress.Report(y + 1)) return IMG_ERR_CANCELLED;
    }
    return IMG_ERR_NONE;
}

colour::SourceColours HeifSourceColours(const HeifDecoder& decoder) {
    colour::SourceColours colours;
    // The file's colr box belongs to the image item: libheif keeps it on the handle, and a
    // decoded picture converted to RGB need not carry it.
    const heif_image_handle* handle = decoder.handle;
    if (handle == nullptr) return colours;
    switch (heif_image_handle_get_color_profile_type(handle)) {
        case heif_color_profile_type_prof:
        case heif_color_profile_type_rICC: {
            const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
            if (size == 0) break;
            colours.iccProfile.resize(size);
            if (heif_image_handle_get_raw_color_profile(handle, colours.iccProfile.data()).code !=
                heif_error_Ok) {
                colours.iccProfile.clear();
            }
            break;
        }
        case heif_color_profile_type_nclx: {
            heif_color_profile_nclx* nclx = nullptr;
            if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok &&
                nclx != nullptr) {
                colours.cicpPrimaries = static_cast<uint16_t>(nclx->color_primaries);
                colours.cicpTransfer = static_cast<uint16_t>(nclx->transfer_characteristics);
            }
            heif_nclx_color_profile_free(nclx);
            break;
        }
        default: break;
    }
    return colours;
}

}  // namespace imgdll::heif
