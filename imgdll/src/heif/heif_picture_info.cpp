// The HEIF module's part of ImgReadPictureInfo: the primary image's Exif item, read through
// libheif's metadata interface (which walks iinf/iloc for us), handed back to the library's
// filter.
#include "deferred/deferred_entries.h"
#include "library_state.h"
#include "picture_info/exif_locator.h"
#include "picture_info/picture_info_reader.h"

#include <memory>
#include <new>
#include <vector>

#include <libheif/heif.h>

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

}  // namespace

extern "C" ImgHandle imgdll_read_heif_picture_info(const char* file) {
    using namespace imgdll;
    if (file == nullptr) return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    // A file libheif cannot make sense of has no picture information to keep.
    if (heif_context_read_from_file(context.get(), file, nullptr).code != heif_error_Ok) {
        Succeed();
        return nullptr;
    }
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        Succeed();
        return nullptr;
    }
    const std::unique_ptr<heif_image_handle, HandleRelease> image(primary);
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(image.get(), "Exif", &id, 1) < 1) {
        Succeed();
        return nullptr;
    }
    // libheif has already checked the item's extents against the file.
    const size_t size = heif_image_handle_get_metadata_size(image.get(), id);
    std::vector<uint8_t> item;
    try {
        item.resize(size);
    } catch (const std::bad_alloc&) {
        return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    }
    if (size == 0 ||
        heif_image_handle_get_metadata(image.get(), id, item.data()).code != heif_error_Ok) {
        Succeed();
        return nullptr;
    }
    return picture_info::PictureInfoHandle(picture_info::ExifAfterOffsetPrefix(item));
}
