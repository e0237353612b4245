// A decoded picture in a library block: what the in-memory decoders (BMP, PCX, WMF, bitmap
// resources) produce and the readers hand out as a handle.
#pragma once

#include "memory_handle.h"

namespace imgdll {

struct RgbImage {
    unsigned width = 0;
    unsigned height = 0;
    UniqueHandle pixels;  // width x height x 3 bytes, R G B, top row first
};

}  // namespace imgdll
