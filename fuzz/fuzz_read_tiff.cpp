// libFuzzer target: TIFF files through ImgReadTiff's in-memory entry point (libtiff's RGBA
// reader and the library's own unpacking of the depths it refuses).
#include "tiff/tiff_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::tiff::ReadTiffMemory(data, size, &width, &height));
    return 0;
}
