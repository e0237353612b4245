/*
 * Writes one indexed picture to an open stream through giflib, which hands its output to
 * WriteToStream. EncodeGif follows the order of the format: version, screen descriptor with the
 * global colour map, optional transparency extension, image descriptor, rows, trailer. Smart
 * pointers hold the colour map, the row buffer and the writer, so an early return on an error or a
 * cancel frees them; the stream itself stays open for the caller.
 */
#include "gif/gif_encode_glue.h"

#include "gif/giflib_compat.h"
#include "imaging_library.h"

#include <cstring>
#include <memory>
#include <new>

namespace imgdll::gif {
namespace {

int WriteToStream(GifFileType* gif, const GifByteType* bytes, int size) {
    if (size <= 0) return 0;
    return static_cast<int>(
        std::fwrite(bytes, 1, static_cast<size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

struct WriterCloser {
    void operator()(GifFileType* gif) const { CloseGifWriter(gif); }
};
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Reads the reason from the writer, so it must be called before the writer is closed. Anything but
// a failed allocation counts as a write error.
int CodeOf(const GifFileType* gif) {
    return gif->Error == E_GIF_ERR_NOT_ENOUGH_MEM ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_WRITE;
}

}  // namespace

int EncodeGif(std::FILE* stream, const GifPixelsToWrite& image, const RowProgress& progress) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = image.paletteRgb[i * 3];
        colours[i].Green = image.paletteRgb[i * 3 + 1];
        colours[i].Blue = image.paletteRgb[i * 3 + 2];
    }
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, colours));
    if (!map) return IMG_ERR_NO_MEMORY;
    // giflib masks the pixels of a row in place, so rows are copied out of the caller's buffer.
    std::unique_ptr<GifPixelType[]> row(new (std::nothrow) GifPixelType[image.width]);
    if (!row) return IMG_ERR_NO_MEMORY;

    int error = 0;
    std::unique_ptr<GifFileType, WriterCloser> gif(EGifOpen(stream, WriteToStream, &error));
    if (!gif) return error == E_GIF_ERR_NOT_ENOUGH_MEM ? IMG_ERR_NO_MEMORY : IMG_ERR_FILE_WRITE;
    // The version has to be set before the screen descriptor, because giflib writes the file's
    // signature together with it.
    EGifSetGifVersion(gif.get(), true);
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR) {
        return CodeOf(gif.get());
    }
    // The extension has to precede the image descriptor, as it applies to the image after it.
    // Index 0 is a valid transparent index; only negative values mean none.
    if (image.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = image.transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                             extension) == GIF_ERROR) {
            return CodeOf(gif.get());
        }
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        return CodeOf(gif.get());
    }
    for (unsigned y = 0; y < image.height; ++y) {
        std::memcpy(row.get(), image.indices + size_t{y} * image.width, image.width);
        if (EGifPutLine(gif.get(), row.get(), width) == GIF_ERROR) return CodeOf(gif.get());
        if (!progress.Report(y + 1)) return IMG_ERR_CANCELLED;
    }
    // Closing writes the trailer; it must succeed for the file to be complete.
    const int closed = CloseGifWriter(gif.release());
    // release() took the writer from its smart pointer, so it is closed just once and the result
    // of that close can be checked here.
    return closed == GIF_OK ? IMG_ERR_NONE : IMG_ERR_FILE_WRITE;
}

}  // namespace imgdll::gif
