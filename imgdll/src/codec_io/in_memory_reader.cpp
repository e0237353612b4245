#include "codec_io/in_memory_reader.h"

#include "codec_io/file_bytes.h"
#include "library_state.h"

namespace imgdll {

ImgHandle ReadDecodedFile(const char* file, unsigned* width, unsigned* height, size_t maxFileBytes,
                          InMemoryDecoder decode, unsigned minLongSide) {
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    FileBytes bytes;
    if (const int code = ReadFileBytes(file, maxFileBytes, bytes); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    RgbImage image;
    const int code = decode(bytes, image, true, minLongSide, &bytes);
    // Whatever the decoder made of the zeros that stand for a vanished end, the file was not
    // read.
    if (bytes.CutShort()) return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    if (code != IMG_ERR_NONE) return FailNull<ImgMemory>(code);
    *width = image.width;
    *height = image.height;
    Succeed();
    return image.pixels.release();
}

}  // namespace imgdll
