// The public entry of a reader that decodes from a C stream: the arguments are checked, the file
// is opened (regular files only) and the stream handed to `read`, which returns the picture.
#pragma once

#include "codec_io/stdio_file.h"
#include "library_state.h"

namespace imgdll {

template <typename Read>
ImgHandle ReadFromFile(const char* file, unsigned* width, unsigned* height, Read read) {
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    StdioFile stream = OpenForReading(file);
    if (!stream) return FailNull<ImgMemory>(IMG_ERR_FILE_OPEN);
    return read(stream.get());
}

}  // namespace imgdll
