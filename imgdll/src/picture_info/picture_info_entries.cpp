// ImgReadPictureInfo: the file's bytes (mapped, so only the parts looked at are read), its EXIF
// block found and filtered; HEIF and AVIF through the HEIF module.
#include "codec_io/file_bytes.h"
#include "deferred/deferred_entries.h"
#include "library_state.h"
#include "picture_info/picture_info_reader.h"

#include <cstdint>
#include <vector>

extern "C" ImgHandle ImgReadPictureInfo(const char* file) {
    using namespace imgdll;
    if (file == nullptr) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    FileBytes bytes;
    if (const int code = ReadFileBytes(file, SIZE_MAX, bytes); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    std::vector<uint8_t> kept;
    bool heifItem = false;
    if (const int code = picture_info::KeptInfoOfFileBytes(bytes, kept, heifItem);
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    if (heifItem) return ReadHeifPictureInfo(file);
    return picture_info::KeptInfoHandle(kept);
}
