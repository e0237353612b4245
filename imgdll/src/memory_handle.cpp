#include "memory_handle.h"

#include "library_state.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imgdll {
namespace {

// Asks the kernel to back the 2 MB-aligned interior of a large block with huge pages: a
// picture-sized block then takes a few dozen page faults instead of tens of thousands, which
// otherwise cost as much as decoding the picture.
void AdviseHugePages([[maybe_unused]] uint8_t* block, [[maybe_unused]] size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (size < 2 * kHugePage) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the block's own pages, aligned inward
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

ImgHandle NewHandle(size_t size) {
    auto handle = std::unique_ptr<ImgMemory>(new (std::nothrow) ImgMemory);
    if (!handle) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    handle->bytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!handle->bytes) return FailNull<ImgMemory>(IMG_ERR_NO_MEMORY);
    AdviseHugePages(handle->bytes.get(), size);
    handle->size = size;
    return handle.release();
}

UniqueHandle NewRgbHandle(unsigned width, unsigned height) {
    const auto bytes = PixelBytes(width, height);
    if (!bytes) return UniqueHandle(FailNull<ImgMemory>(IMG_ERR_NO_MEMORY));
    UniqueHandle handle(NewHandle(*bytes));
    if (handle) handle->populator.Start(handle->bytes.get(), handle->size);
    return handle;
}

}  // namespace imgdll

extern "C" {

void* ImgHandleLock(ImgHandle handle) {
    if (handle == nullptr) return imgdll::FailNull<void>(IMG_ERR_BAD_PARAM);
    // The caller takes over the block: no helper thread of the reader outlives that.
    handle->populator.Stop();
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
