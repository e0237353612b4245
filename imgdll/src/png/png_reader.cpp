// ImgReadPng: size limit and progress over the libpng glue.
#include "png/png_reader.h"

#include "codec_io/stdio_file.h"
#include "library_state.h"
#include "memory_handle.h"
#include "png/png_decode_glue.h"

namespace imgdll::png {

ImgHandle ReadPngStream(std::FILE* stream, unsigned* width, unsigned* height) {
    PngDecoderPtr decoder = CreatePngDecoder(stream);
    if (!decoder) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    PngHeader header;
    if (const int code = ReadPngHeader(*decoder, header); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    // Deflate stands for at most 1032 bytes with one byte (258-byte matches in two bits): a file
    // too short for the picture it claims is refused before the picture is allocated.
    constexpr uint64_t kMostDeflateRatio = 1032;
    if (const auto left = BytesLeft(stream);
        left && header.image_data_bytes > (*left + 64) * kMostDeflateRatio) {
        return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    }
    UniqueHandle pixels = NewRgbHandle(header.width, header.height);
    if (!pixels) return nullptr;

    ProgressTicker ticker(header.progress_rows);
    if (!ticker.Tick(0)) return FailNull<ImgMemory>(IMG_ERR_CANCELLED);
    if (const int code = DecodePngPixels(*decoder, HandleBytes(pixels), ProgressThrough(ticker));
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    if (!ticker.Finish()) return FailNull<ImgMemory>(IMG_ERR_CANCELLED);
    *width = header.width;
    *height = header.height;
    Succeed();
    return pixels.release();
}

}  // namespace imgdll::png

extern "C" ImgHandle ImgReadPng(const char* file, unsigned* width, unsigned* height) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    StdioFile stream = OpenForReading(file);
    if (!stream) return FailNull<ImgMemory>(IMG_ERR_FILE_OPEN);
    return png::ReadPngStream(stream.get(), width, height);
}
