// Picture-sized handles: the pages a second thread faults in while the reader fills the block
// keep what the reader wrote, and a block freed at once (a failed read) is freed cleanly.
#include "memory_handle.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MemoryHandle, ALargeBlockKeepsWhatItsWriterWroteWhilePagesArePopulated) {
    constexpr unsigned kWidth = 4000, kHeight = 1500;  // 18 MB, well past the populating size
    imgdll::UniqueHandle handle = imgdll::NewRgbHandle(kWidth, kHeight);
    ASSERT_NE(handle, nullptr);
    // Written front to back at once, as a decoder does, racing the populating thread.
    uint8_t* bytes = imgdll::HandleBytes(handle);
    const size_t size = size_t{kWidth} * kHeight * 3;
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto* locked = static_cast<const uint8_t*>(ImgHandleLock(handle.get()));
    size_t wrong = 0;
    for (size_t i = 0; i < size; ++i) wrong += locked[i] != static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(wrong, 0u);
    ImgHandleUnlock(handle.get());
}

TEST(MemoryHandle, BlocksFreedStraightAwayStopTheirPopulation) {
    // A hostile header asks for a large picture and the read fails at once; repeated, this would
    // pile up threads or touch gigabytes if population were not stopped with the handle.
    for (int i = 0; i < 20; ++i) {
        imgdll::UniqueHandle handle = imgdll::NewRgbHandle(16000, 16000);  // 768 MB
        ASSERT_NE(handle, nullptr);
    }
}

}  // namespace
