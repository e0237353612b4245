#include "loading_helpers.h"

#include "core/pixel_memory.h"

namespace core::detail {

void ClearSource(ImageSession& s) {
    s.m_pSource.reset();
    s.m_pOriginalView.reset();
    s.m_nSrcWidth = 0;
    s.m_nSrcHeight = 0;
    s.m_nOutWidth = 0;
    s.m_nOutHeight = 0;
}

const uint8_t* LockedPixels(const HandleLock& lock, const LibraryHandle& handle, unsigned width,
                            unsigned height) {
    const auto bytes = RgbBytes(width, height);
    if (lock.data() == nullptr || !bytes || handle.size() < *bytes) return nullptr;
    return lock.data();
}

}  // namespace core::detail
