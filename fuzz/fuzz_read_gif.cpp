// libFuzzer target: GIF files through ImgReadGif's stream entry point (first frame on the screen),
// then again reduced as ImgReadGifReduced reads them, for a small long side taken from the
// input's size. The input is read through a memory stream, as the reader reads a file.
#include "gif/gif_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) return 0;
    unsigned width = 0, height = 0;
    ImgColorRef colour = 0;
    ImgHandleFree(imgdll::gif::ReadGifStream(stream, &width, &height, &colour));
    std::rewind(stream);
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::gif::ReadGifStreamReduced(stream, &width, &height, &colour, minLongSide));
    std::fclose(stream);
    return 0;
}
