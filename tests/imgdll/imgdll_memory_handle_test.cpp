// Picture-sized handles: the pages a second thread faults in while the reader fills the block
// keep what the reader wrote, and however a block's life ends (freed at once by a failed read,
// or locked by its receiver) its populating thread is gone and the block is whole.
#include "imaging_library_handle.hpp"
#include "memory_handle.h"
#include "pcx/pcx_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace {

size_t ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// True once the process has no more than `count` threads. A joined thread can stay listed for
// an instant while the kernel reaps it, so this waits a little; far less than populating a
// huge block would take, so a thread that was not stopped still shows.
bool ThreadsSettleAt(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (ThreadCount() > count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

// 16000 x 16000 pixels: 768 MB, which a few header bytes can ask for.
constexpr unsigned kSide = 16000;
constexpr size_t kHugeBytes = size_t{kSide} * kSide * 3;

// An 8-bit PCX header for a kSide x kSide picture followed by enough data to pass the
// plausibility check (one byte per pixel of the first rows, the rest counted as runs).
std::vector<uint8_t> HugePcx() {
    std::vector<uint8_t> file(128 + size_t{kSide} * kSide / 63 + kSide, 0);
    file[0] = 0x0A;  // manufacturer
    file[1] = 5;     // version
    file[2] = 1;     // RLE
    file[3] = 8;     // bits per pixel
    file[8] = (kSide - 1) & 0xFF;
    file[9] = (kSide - 1) >> 8;
    file[10] = (kSide - 1) & 0xFF;
    file[11] = (kSide - 1) >> 8;
    file[65] = 1;  // planes
    file[66] = kSide & 0xFF;
    file[67] = kSide >> 8;
    return file;
}

struct HugeBlockEnd {
    const char* name;
    std::function<void()> run;
};

const HugeBlockEnd kHugeBlockEnds[] = {
    {"freed straight away, as after a hostile header",
     [] {
         imgdll::UniqueHandle handle = imgdll::NewRgbHandle(kSide, kSide);
         ASSERT_NE(handle, nullptr);
         EXPECT_EQ(ImgHandleSize(handle.get()), kHugeBytes);
         handle.reset();
     }},
    {"locked, written and read by its receiver",
     [] {
         const size_t threadsBefore = ThreadCount();
         imgdll::OwnedHandle handle(imgdll::NewRgbHandle(kSide, kSide).release());
         ASSERT_TRUE(handle);
         EXPECT_EQ(handle.size(), kHugeBytes);
         {
             const imgdll::HandleLock lock = handle.Lock();
             ASSERT_TRUE(lock);
             ASSERT_EQ(lock.size(), kHugeBytes);
             // The receiver owns the block now: no helper thread outlives the lock.
             EXPECT_TRUE(ThreadsSettleAt(threadsBefore));
             lock.data()[0] = 0xA5;
             lock.data()[kHugeBytes - 1] = 0x5A;
             EXPECT_EQ(handle.get()->locks, 1);
         }
         EXPECT_EQ(handle.get()->locks, 0);
         // Locked again through the C calls: what was written is there, and each unlock undoes
         // one lock, never more.
         const auto* bytes = static_cast<const uint8_t*>(ImgHandleLock(handle.get()));
         ASSERT_NE(bytes, nullptr);
         EXPECT_EQ(bytes[0], 0xA5);
         EXPECT_EQ(bytes[kHugeBytes - 1], 0x5A);
         EXPECT_EQ(ImgHandleLock(handle.get()), bytes);
         EXPECT_EQ(ImgHandleUnlock(handle.get()), 1);
         EXPECT_EQ(ImgHandleUnlock(handle.get()), 0);
         EXPECT_EQ(ImgHandleUnlock(handle.get()), 0);
         EXPECT_EQ(handle.get()->locks, 0);
     }},
    {"freed by a read that is cancelled once its block is allocated",
     [] {
         const std::vector<uint8_t> file = HugePcx();
         ImgSetProgressCallback([](unsigned, unsigned) { return 0; });
         imgdll::RgbImage image;
         const int code = imgdll::pcx::DecodePcx(file, image, true);
         ImgSetProgressCallback(nullptr);
         EXPECT_EQ(code, IMG_ERR_CANCELLED);
         EXPECT_EQ(image.pixels, nullptr);
     }},
};

TEST(MemoryHandle, AHugeBlockLeavesNoThreadBehindHoweverItEnds) {
    // Repeated, a thread left behind would pile up with every hostile file read.
    for (int round = 0; round < 3; ++round) {
        for (const HugeBlockEnd& end : kHugeBlockEnds) {
            SCOPED_TRACE(end.name);
            const size_t threadsBefore = ThreadCount();
            end.run();
            EXPECT_TRUE(ThreadsSettleAt(threadsBefore)) << ThreadCount() << " threads";
        }
    }
}

}  // namespace
