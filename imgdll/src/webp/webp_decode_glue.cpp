/*
 * Turns WebP bytes into R G B over white through libwebp. The header is read first, and its sizes
 * and alpha flag steer the buffers and checks of both decoders. A still picture is decoded
 * incrementally at the requested size, while an animation has its first frame drawn on a full
 * canvas and passed on row by row. Both paths share one compositing step; the colour profile is
 * fetched separately, and no pixels are converted with it here.
 */
#include "webp/webp_decode_glue.h"

#include "library_state.h"
#include "memory_handle.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>

namespace imgdll::webp {

namespace {

// Premultiplied R G B A (libwebp scales premultiplied samples, so an average of them is the
// average of the pixels over white) to R G B over white: c * a / 255 + (255 - a).
void PremultipliedOverWhite(const uint8_t* rgba, uint8_t* rgb, unsigned pixels) {
    for (unsigned x = 0; x < pixels; ++x, rgba += 4, rgb += 3) {
        const unsigned background = 255u - rgba[3];
        for (int c = 0; c < 3; ++c) {
            // Half-transparent red arrives as 128 0 0 with alpha 128: the background adds 127,
            // giving 255 127 127. The clamp is for a colour sample above its alpha, whose sum
            // would pass 255 and wrap in the byte.
            rgb[c] = static_cast<uint8_t>(std::min(255u, rgba[c] + background));
        }
    }
}

WebPData DataOf(std::span<const uint8_t> file) { return {file.data(), file.size()}; }

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct IdecDeleter {
    void operator()(WebPIDecoder* idec) const { WebPIDelete(idec); }
};
struct AnimDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

int ReadWebpHeader(std::span<const uint8_t> file, WebpHeader& header) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK ||
        features.width <= 0 || features.height <= 0) {
        return IMG_ERR_FILE_READ;
    }
    header.width = static_cast<unsigned>(features.width);
    header.height = static_cast<unsigned>(features.height);
    header.animated = features.has_animation != 0;
    header.hasAlpha = features.has_alpha != 0;
    // libwebp reports format 1 for lossy and 2 for lossless data; animations are excluded because
    // their frames may mix both.
    header.lossy = !header.animated && features.format == 1;
    return IMG_ERR_NONE;
}

void ReadWebpColours(std::span<const uint8_t> file, colour::SourceColours& colours) {
    const WebPData data = DataOf(file);
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    // The partial parser accepts a container that ends early, so a profile stored ahead of the cut
    // can still be found.
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
    if (!demux || (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk) != 0) {
        // Copied, because the chunk points into memory that the iterator and demuxer only lend.
        colours.iccProfile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
}

int DecodeWebpStill(std::span<const uint8_t> file, const WebpHeader& header, unsigned outWidth,
                    unsigned outHeight, RgbImage& image, RowProgress progress) {
    UniqueHandle pixels = NewRgbHandle(outWidth, outHeight);
    if (!pixels) return IMG_ERR_NO_MEMORY;
    // Without alpha libwebp writes R G B straight into the picture; with it, premultiplied
    // R G B A into a block of its own that is composited over white afterwards.
    std::unique_ptr<uint8_t[]> rgba;
    const auto rgbaBytes = PixelBytes(outWidth, outHeight, 4);
    if (header.hasAlpha) {
        if (!rgbaBytes) return IMG_ERR_NO_MEMORY;
        rgba.reset(new (std::nothrow) uint8_t[*rgbaBytes]);
        if (!rgba) return IMG_ERR_NO_MEMORY;
    }

    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) return IMG_ERR_INTERNAL;
    if (outWidth != header.width || outHeight != header.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(outWidth);
        config.options.scaled_height = static_cast<int>(outHeight);
    }
    WebPDecBuffer& output = config.output;
    // libwebp writes into the buffers owned here and neither allocates nor frees them; they are
    // declared before the decoder, so they outlive it.
    output.is_external_memory = 1;
    if (header.hasAlpha) {
        output.colorspace = MODE_rgbA;
        output.u.RGBA.rgba = rgba.get();
        output.u.RGBA.stride = static_cast<int>(outWidth * 4);
        output.u.RGBA.size = *rgbaBytes;
    } else {
        output.colorspace = MODE_RGB;
        output.u.RGBA.rgba = HandleBytes(pixels);
        output.u.RGBA.stride = static_cast<int>(outWidth * 3);
        output.u.RGBA.size = pixels->size;
    }

    // The file is fed in growing prefixes, so progress is reported (and a cancel honoured) as the
    // rows come out.
    const std::unique_ptr<WebPIDecoder, IdecDeleter> idec(WebPIDecode(nullptr, 0, &config));
    if (!idec) return IMG_ERR_NO_MEMORY;
    // Steps are at least 64 KiB, and larger files take about 32 of them: a 1 MiB file goes in as
    // 16 steps of 64 KiB, a 64 MiB file as 32 steps of 2 MiB.
    const size_t step = std::max<size_t>(size_t{1} << 16, file.size() / 32);
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t fed = 0; status == VP8_STATUS_SUSPENDED && fed < file.size();) {
        fed = std::min(file.size(), fed + step);
        // Each call passes the whole prefix from the start of the file, not just the new bytes;
        // libwebp resumes where it stopped.
        status = WebPIUpdate(idec.get(), file.data(), fed);
        int rows = 0;
        if (WebPIDecodedArea(idec.get(), nullptr, nullptr, nullptr, &rows) != nullptr &&
            !progress.Report(static_cast<unsigned>(std::max(rows, 0)))) {
            return IMG_ERR_CANCELLED;
        }
    }
    if (status == VP8_STATUS_OUT_OF_MEMORY) return IMG_ERR_NO_MEMORY;
    // A truncated file is still suspended after its last byte, and an empty one never enters the
    // loop; both end here as a read error.
    if (status != VP8_STATUS_OK) return IMG_ERR_FILE_READ;

    if (header.hasAlpha) {
        const size_t rowBytes = size_t{outWidth} * 4;
        for (unsigned y = 0; y < outHeight; ++y) {
            PremultipliedOverWhite(rgba.get() + y * rowBytes,
                                   HandleBytes(pixels) + size_t{y} * outWidth * 3, outWidth);
        }
    }
    image.width = outWidth;
    image.height = outHeight;
    image.pixels = std::move(pixels);
    return IMG_ERR_NONE;
}

int DecodeWebpFirstFrame(std::span<const uint8_t> file, const WebpHeader& header, RowSink row,
                         void* context) {
    // The animation decoder holds the canvas as R G B A (checked by the caller against the cap).
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) return IMG_ERR_INTERNAL;
    options.color_mode = MODE_rgbA;
    options.use_threads = 0;
    const WebPData data = DataOf(file);
    const std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder) return IMG_ERR_FILE_READ;
    WebPAnimInfo info;
    // The row offsets below are computed from the header, so a canvas of another size would be
    // read out of step or past its end.
    if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 || info.canvas_width != header.width ||
        info.canvas_height != header.height) {
        return IMG_ERR_FILE_READ;
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas belongs to the decoder and stays valid until its next frame, reset or deletion,
    // so it is not freed here.
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) return IMG_ERR_FILE_READ;
    std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[size_t{header.width} * 3]);
    if (!rgb) return IMG_ERR_NO_MEMORY;
    for (unsigned y = 0; y < header.height; ++y) {
        PremultipliedOverWhite(canvas + size_t{y} * header.width * 4, rgb.get(), header.width);
        // The same row buffer is refilled for each row, so the sink must use or copy the samples
        // before it returns.
        row(context, y, rgb.get());
    }
    return IMG_ERR_NONE;
}

}  // namespace imgdll::webp
