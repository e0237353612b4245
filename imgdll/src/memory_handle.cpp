#include "memory_handle.h"

#include "library_state.h"

#include <new>

namespace imgdll {

ImgHandle NewHandle(size_t size) {
    auto handle = std::unique_ptr<ImgMemory>(new (std::nothrow) ImgMemory);
    if (!handle) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    handle->bytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!handle->bytes) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    handle->size = size;
    return handle.release();
}

UniqueHandle NewRgbHandle(unsigned width, unsigned height) {
    const auto bytes = PixelBytes(width, height);
    if (!bytes) return UniqueHandle(FailNull<ImgMemory>(IMG_ERR_NO_MEMORY));
    return UniqueHandle(NewHandle(*bytes));
}

}  // namespace imgdll

extern "C" {

void* ImgHandleLock(ImgHandle handle) {
    if (handle == nullptr) return imgdll::FailNull<void>(IMG_ERR_BAD_PARAM);
    ++handle->locks;
    return handle->bytes.get();
}

int ImgHandleUnlock(ImgHandle handle) {
    if (handle == nullptr || handle->locks == 0) return 0;
    return --handle->locks > 0 ? 1 : 0;
}

size_t ImgHandleSize(ImgHandle handle) { return handle == nullptr ? 0 : handle->size; }

void ImgHandleFree(ImgHandle handle) { delete handle; }

}  // extern "C"
