#include "heif/heif_decode_glue.h"

#include "imaging_library.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace imgdll::heif {

struct HeifDecoder {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    HeifHeader header;
    // The decoded picture's interleaved samples, once decoded.
    const uint8_t* plane = nullptr;
    size_t stride = 0;
    unsigned plane_bits = 8;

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
        if (!header.has_alpha) {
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
    const unsigned step = header.has_alpha ? 8 : 6;
    for (unsigned x = 0; x < width; ++x, in += step, rgb += 3) {
        const unsigned r = ToEight(in, max), g = ToEight(in + 2, max), b = ToEight(in + 4, max);
        if (!header.has_alpha) {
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
    header.has_alpha = heif_image_handle_has_alpha_channel(decoder->handle) != 0;
    decoder->header = header;
    return IMG_ERR_NONE;
}

int DecodeHeifImage(HeifDecoder& decoder) {
    const HeifHeader& header = decoder.header;
    heif_chroma chroma =
        header.has_alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (header.bits > 8) {
        chroma = header.has_alpha ? heif_chroma_interleaved_RRGGBBAA_LE
                                  : heif_chroma_interleaved_RRGGBB_LE;
    }
    DecodingOptions options;
    if (options.options == nullptr) return IMG_ERR_NO_MEMORY;
    options.options->convert_hdr_to_8bit = 0;  // rounded here, not truncated
    if (const int code = CodeOf(heif_decode_image(decoder.handle, &decoder.image,
                                                  heif_colorspace_RGB, chroma, options.options));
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
    const int plane_bits =
        heif_image_get_bits_per_pixel_range(decoder.image, heif_channel_interleaved);
    if (plane_bits < 1 || plane_bits > 16 || (header.bits <= 8) != (plane_bits <= 8)) {
        return IMG_ERR_FILE_READ;
    }
    decoder.plane_bits = static_cast<unsigned>(plane_bits);
    int stride = 0;
    decoder.plane = heif_image_get_plane_readonly(decoder.image, heif_channel_interleaved, &stride);
    const size_t pixel_bytes = (plane_bits > 8 ? 2 : 1) * (header.has_alpha ? 4 : 3);
    if (decoder.plane == nullptr || stride <= 0 ||
        static_cast<size_t>(stride) < size_t{header.width} * pixel_bytes) {
        return IMG_ERR_FILE_READ;
    }
    decoder.stride = static_cast<size_t>(stride);
    return IMG_ERR_NONE;
}

int ConvertHeifRows(const HeifDecoder& decoder, RowReducer& rows, const RowProgress& progress) {
    HeifHeader layout = decoder.header;
    layout.bits = decoder.plane_bits;
    for (unsigned y = 0; y < layout.height; ++y) {
        ConvertRow(decoder.plane + size_t{y} * decoder.stride, rows.Row(y), layout.width, layout);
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
            colours.icc_profile.resize(size);
            if (heif_image_handle_get_raw_color_profile(handle, colours.icc_profile.data()).code !=
                heif_error_Ok) {
                colours.icc_profile.clear();
            }
            break;
        }
        case heif_color_profile_type_nclx: {
            heif_color_profile_nclx* nclx = nullptr;
            if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok &&
                nclx != nullptr) {
                colours.cicp_primaries = static_cast<uint16_t>(nclx->color_primaries);
                colours.cicp_transfer = static_cast<uint16_t>(nclx->transfer_characteristics);
            }
            heif_nclx_color_profile_free(nclx);
            break;
        }
        default: break;
    }
    return colours;
}

}  // namespace imgdll::heif
