/*
 * Encodes RGB pixels as an AVIF file in memory through libheif. EncodeAvif sets up an AV1 encoder,
 * copies the pixels into a libheif image, encodes it with the colour description from SrgbNclx,
 * attaches EXIF data if given, and lets AppendToVector collect the finished file. Each libheif
 * object goes into a smart pointer as soon as it exists, so every early return releases what was
 * made so far, in reverse order of creation.
 */
#include "heif/avif_encode_glue.h"

#include "imaging_library.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <new>

namespace imgdll::heif {
namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct OptionsFree {
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

bool Ok(const heif_error& error) { return error.code == heif_error_Ok; }

// Keeps a failed allocation apart from the rest; every other libheif error becomes
// IMG_ERR_INTERNAL.
int CodeOf(const heif_error& error) {
    if (Ok(error)) return IMG_ERR_NONE;
    if (error.code == heif_error_Memory_allocation_error) return IMG_ERR_NO_MEMORY;
    return IMG_ERR_INTERNAL;
}

// The sRGB description every written file carries: BT.709 primaries, the sRGB transfer, BT.601
// coefficients (what JPEG uses) and full range, so decoders show the colours as given.
std::unique_ptr<heif_color_profile_nclx, NclxFree> SrgbNclx() {
    std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(heif_nclx_color_profile_alloc());
    // A null result means out of memory; EncodeAvif checks for it before using the profile.
    if (!nclx) return nclx;
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->full_range_flag = 1;
    return nclx;
}

// libheif's output callback; `target` is the vector that EncodeAvif passes to heif_context_write.
// Bytes go at the end, so output arriving in several pieces stays in order, and anything already
// in the vector stays in front of it. A failed allocation is returned as an error, since an
// exception must not pass through libheif's C interface.
heif_error AppendToVector(heif_context*, const void* data, size_t size, void* target) {
    auto& file = *static_cast<std::vector<uint8_t>*>(target);
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        file.insert(file.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

int EncodeAvif(const uint8_t* rgb, unsigned width, unsigned height,
               const AvifEncodeOptions& options, const RowProgress& progress,
               std::vector<uint8_t>& file) {
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return IMG_ERR_NO_MEMORY;
    heif_encoder* rawEncoder = nullptr;
    if (!Ok(heif_context_get_encoder_for_format(context.get(), heif_compression_AV1,
                                                &rawEncoder))) {
        return IMG_ERR_INTERNAL;
    }
    const std::unique_ptr<heif_encoder, EncoderRelease> encoder(rawEncoder);
    // A setting the encoder refuses ends the call, so no file is written with other settings than
    // those asked for.
    if (!Ok(heif_encoder_set_lossy_quality(encoder.get(), options.quality)) ||
        !Ok(heif_encoder_set_parameter_integer(encoder.get(), "speed", options.speed)) ||
        !Ok(heif_encoder_set_parameter_string(encoder.get(), "chroma", "420"))) {
        return IMG_ERR_INTERNAL;
    }

    heif_image* rawImage = nullptr;
    if (const int code =
            CodeOf(heif_image_create(static_cast<int>(width), static_cast<int>(height),
                                     heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage));
        code != IMG_ERR_NONE) {
        return code;
    }
    const std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    if (const int code =
            CodeOf(heif_image_add_plane(image.get(), heif_channel_interleaved,
                                        static_cast<int>(width), static_cast<int>(height), 8));
        code != IMG_ERR_NONE) {
        return code;
    }
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr) return IMG_ERR_NO_MEMORY;
    const size_t rowBytes = size_t{width} * 3;
    for (unsigned y = 0; y < height; ++y) {
        // libheif chooses the stride and may pad its rows, while the source rows are packed. With
        // a width of 100 and a stride of 320, row 2 is copied from byte 600 of `rgb` to byte 640
        // of the plane.
        std::memcpy(plane + size_t{y} * static_cast<size_t>(stride), rgb + y * rowBytes, rowBytes);
        // This is the only point where the caller can cancel. The last row is reported before the
        // encoding itself starts, so progress can stand at the full height while the encoder still
        // works.
        if (!progress.Report(y + 1)) return IMG_ERR_CANCELLED;
    }

    const auto nclx = SrgbNclx();
    const std::unique_ptr<heif_encoding_options, OptionsFree> encoding(
        heif_encoding_options_alloc());
    if (!nclx || !encoding) return IMG_ERR_NO_MEMORY;
    // The options hold just a pointer to the profile, so `nclx` has to stay alive until
    // heif_context_encode_image has returned.
    encoding->output_nclx_profile = nclx.get();
    heif_image_handle* rawHandle = nullptr;
    if (const int code = CodeOf(heif_context_encode_image(context.get(), image.get(), encoder.get(),
                                                          encoding.get(), &rawHandle));
        code != IMG_ERR_NONE) {
        return code;
    }
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    // EXIF data is attached to an encoded image through its handle, so this has to come after the
    // encoding and before the context is written.
    if (!options.exif.empty()) {
        if (const int code = CodeOf(
                heif_context_add_exif_metadata(context.get(), handle.get(), options.exif.data(),
                                               static_cast<int>(options.exif.size())));
            code != IMG_ERR_NONE) {
            return code;
        }
    }
    // The 1 is the version of libheif's writer interface, whose single callback is the write
    // function.
    heif_writer writer{1, AppendToVector};
    return CodeOf(heif_context_write(context.get(), &writer, &file));
}

}  // namespace imgdll::heif
