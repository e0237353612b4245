// ImgReadJpeg: the format's choices (size limit, EXIF orientation, progress) over the glue.
#include "jpeg/jpeg_reader.h"

#include "codec_io/stdio_file.h"
#include "jpeg/exif_orientation.h"
#include "jpeg/jpeg_decode_glue.h"
#include "library_state.h"
#include "memory_handle.h"

namespace imgdll::jpeg {

ImgHandle ReadJpegStream(std::FILE* stream, unsigned* width, unsigned* height) {
    JpegDecoderPtr decoder = CreateJpegDecoder(stream);
    if (!decoder) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    JpegHeader header;
    if (const int code = ReadJpegHeader(*decoder, header); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // Checked before libjpeg allocates anything for the picture.
    if (header.width == 0 || header.height == 0) return FailNull<ImgMemory>(IMG_ERR_BAD_JPEG);
    UniqueHandle pixels = NewRgbHandle(header.width, header.height);
    if (!pixels) return nullptr;

    ProgressTicker ticker(header.height);
    if (!ticker.Tick(0)) return FailNull<ImgMemory>(IMG_ERR_CANCELLED);
    if (const int code = DecodeJpegPixels(*decoder, HandleBytes(pixels), ProgressThrough(ticker));
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    if (!ticker.Finish()) return FailNull<ImgMemory>(IMG_ERR_CANCELLED);

    unsigned out_width = header.width, out_height = header.height;
    const int orientation = ReadExifOrientation(header.exif, header.exif_size);
    if (orientation != 1) {
        pixels = OrientPixels(HandleBytes(pixels), header.width, header.height, orientation,
                              out_width, out_height);
        if (!pixels) return nullptr;
    }
    *width = out_width;
    *height = out_height;
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::jpeg

extern "C" ImgHandle ImgReadJpeg(const char* file, unsigned* width, unsigned* height) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    StdioFile stream = OpenForReading(file);
    if (!stream) return FailNull<ImgMemory>(IMG_ERR_FILE_OPEN);
    return jpeg::ReadJpegStream(stream.get(), width, height);
}
