// libFuzzer target: TIFF files through ImgReadTiff's in-memory entry point (libtiff's RGBA
// reader and the library's own unpacking of the depths it refuses), then again reduced as
// ImgReadTiffReduced reads them, for a small long side taken from the input's size.
#include "tiff/tiff_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned width = 0, height = 0;
    ImgHandleFree(imgdll::tiff::ReadTiffMemory(data, size, &width, &height));
    const unsigned minLongSide = 1 + static_cast<unsigned>(size % 61);
    ImgHandleFree(imgdll::tiff::ReadTiffMemoryReduced(data, size, &width, &height, minLongSide));
    return 0;
}
