/*
 * Joins the steps from a picture's bytes to a handle: LocateExif finds the block,
 * KeepAllowedEntries filters it and KeptInfoHandle copies what is left. PictureInfoHandle enters
 * at the filter, for a block already extracted.
 */
#include "picture_info/picture_info_reader.h"

#include "library_state.h"
#include "memory_handle.h"
#include "picture_info/exif_filter.h"
#include "picture_info/exif_locator.h"

#include <cstring>
#include <new>

namespace imgdll::picture_info {
ImgHandle KeptInfoHandle(const std::vector<uint8_t>& kept) {
    if (kept.empty()) {
        // A null handle also means failure, so success is recorded to tell an empty result from an
        // error.
        Succeed();
        return nullptr;
    }
    ImgHandle handle = NewHandle(kept.size());
    if (handle == nullptr) return nullptr;  // NewHandle recorded the error
    std::memcpy(handle->bytes.get(), kept.data(), kept.size());
    Succeed();
    return handle;
}

int KeptInfoOfFileBytes(std::span<const uint8_t> file, std::vector<uint8_t>& kept, bool& heifItem) {
    kept.clear();
    heifItem = false;
    try {
        // Declared outside the call because `located.block` may point into it until the filter has
        // run.
        std::vector<uint8_t> decoded;
        const LocatedExif located = LocateExif(file, decoded);
        heifItem = located.place == ExifPlace::HeifItem;
        if (located.place != ExifPlace::Found) return IMG_ERR_NONE;
        return KeepAllowedEntries(located.block, kept);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

ImgHandle PictureInfoHandle(std::span<const uint8_t> tiff) {
    std::vector<uint8_t> kept;
    if (const int code = KeepAllowedEntries(tiff, kept); code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    return KeptInfoHandle(kept);
}

}  // namespace imgdll::picture_info
