/*
 * Encodes R G B pixels to a WebP file in memory with libwebp. The pixels are imported into a
 * picture, the encoder writes to a growing memory block while reporting to the ticker, and the
 * result is copied out directly or, with EXIF data, after a mux has rebuilt the container around
 * it. Small owner types release libwebp's structures on every return path.
 */
#include "webp/webp_encode_glue.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace imgdll::webp {

namespace {

struct PictureOwner {
    WebPPicture picture;
    PictureOwner() { WebPPictureInit(&picture); }
    ~PictureOwner() { WebPPictureFree(&picture); }
    PictureOwner(const PictureOwner&) = delete;
    PictureOwner& operator=(const PictureOwner&) = delete;
};

struct MemoryWriterOwner {
    WebPMemoryWriter writer;
    MemoryWriterOwner() { WebPMemoryWriterInit(&writer); }
    ~MemoryWriterOwner() { WebPMemoryWriterClear(&writer); }
    MemoryWriterOwner(const MemoryWriterOwner&) = delete;
    MemoryWriterOwner& operator=(const MemoryWriterOwner&) = delete;
};

struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// WebPMuxAssemble allocates the bytes it puts here and WebPDataClear frees them; starting empty
// keeps the clearing valid when assembly fails or is not reached.
struct DataOwner {
    WebPData data;
    DataOwner() { WebPDataInit(&data); }
    ~DataOwner() { WebPDataClear(&data); }
    DataOwner(const DataOwner&) = delete;
    DataOwner& operator=(const DataOwner&) = delete;
};

// Returning 0 makes WebPEncode stop with VP8_ENC_ERROR_USER_ABORT, which CodeOf turns into
// IMG_ERR_CANCELLED.
int ProgressHook(int percent, const WebPPicture* picture) {
    return static_cast<ProgressTicker*>(picture->user_data)->Tick(static_cast<unsigned>(percent))
               ? 1
               : 0;
}

int CodeOf(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_USER_ABORT: return IMG_ERR_CANCELLED;
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return IMG_ERR_NO_MEMORY;
        default: return IMG_ERR_INTERNAL;
    }
}

}  // namespace

int EncodeWebp(const uint8_t* rgb, unsigned width, unsigned height, int quality,
               std::span<const uint8_t> exif, ProgressTicker& ticker,
               std::vector<uint8_t>& fileBytes) {
    WebPConfig config;
    // The preset is validated with the quality in it, so a value outside 0-100 ends here.
    if (WebPConfigPreset(&config, WEBP_PRESET_PHOTO, static_cast<float>(quality)) == 0) {
        return IMG_ERR_INTERNAL;
    }
    // Lossy, YUV 4:2:0 with the sharper RGB-to-YUV conversion: thin coloured edges (text, lines
    // on a photo) keep their colour.
    config.use_sharp_yuv = 1;
    config.thread_level = 1;
    if (WebPValidateConfig(&config) == 0) return IMG_ERR_INTERNAL;

    PictureOwner owner;
    WebPPicture& picture = owner.picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    if (WebPPictureImportRGB(&picture, rgb, static_cast<int>(width * 3)) == 0) {
        return IMG_ERR_NO_MEMORY;
    }
    MemoryWriterOwner memory;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory.writer;
    picture.progress_hook = ProgressHook;
    picture.user_data = &ticker;
    // A side above WebP's limit of 16383 pixels also fails here and comes back as
    // IMG_ERR_INTERNAL.
    if (WebPEncode(&config, &picture) == 0) return CodeOf(picture.error_code);

    if (exif.empty()) {
        fileBytes.assign(memory.writer.mem, memory.writer.mem + memory.writer.size);
        return IMG_ERR_NONE;
    }
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
    if (!mux) return IMG_ERR_NO_MEMORY;
    const WebPData image = {memory.writer.mem, memory.writer.size};
    const WebPData exifChunk = {exif.data(), exif.size()};
    DataOwner assembled;
    // The 0 arguments mean no copy: the mux only refers to the encoded image and to `exif`, so
    // both must stay alive until assembly is done.
    if (WebPMuxSetImage(mux.get(), &image, 0) != WEBP_MUX_OK ||
        WebPMuxSetChunk(mux.get(), "EXIF", &exifChunk, 0) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK) {
        return IMG_ERR_NO_MEMORY;
    }
    fileBytes.assign(assembled.data.bytes, assembled.data.bytes + assembled.data.size);
    return IMG_ERR_NONE;
}

}  // namespace imgdll::webp
