// imgdll::OwnedHandle and imgdll::HandleLock: every handle freed exactly once whatever path it
// takes (a double free or a leak fails the sanitizer build), and every lock taken released.
#include "imaging_library_handle.hpp"
#include "memory_handle.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

namespace {

// A 4 x 2 picture in a block of the library's own, bytes 1..24.
ImgHandle NewPicture() {
    std::vector<uint8_t> rgb(24);
    std::iota(rgb.begin(), rgb.end(), uint8_t{1});
    return ImgCropResize(rgb.data(), 4, 2, 0, 0, 3, 1, 4, 2);
}

int Locks(const imgdll::OwnedHandle& handle) { return handle.get()->locks; }

TEST(OwnedHandle, EachHandleIsFreedOnceOnEveryPath) {
    imgdll::OwnedHandle first(NewPicture());
    ASSERT_TRUE(first);
    EXPECT_EQ(first.size(), 24u);

    imgdll::OwnedHandle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): the moved-from state is the case
    EXPECT_EQ(first.size(), 0u);  // NOLINT(bugprone-use-after-move)
    ASSERT_TRUE(second);

    // Assigning over a held handle frees the old one; moving onto itself keeps it.
    imgdll::OwnedHandle third(NewPicture());
    const ImgHandle kept = second.get();
    third = std::move(second);
    EXPECT_EQ(third.get(), kept);
    imgdll::OwnedHandle& alias = third;
    third = std::move(alias);
    EXPECT_EQ(third.get(), kept);

    // Released, the handle is the caller's to free.
    const ImgHandle released = third.release();
    EXPECT_FALSE(third);
    EXPECT_EQ(released, kept);
    ImgHandleFree(released);

    imgdll::OwnedHandle fourth(NewPicture());
    fourth.reset(NewPicture());
    EXPECT_TRUE(fourth);
    fourth.reset();
    EXPECT_FALSE(fourth);
}

TEST(HandleLock, ViewsTheBlockAndUnlocksWhenItGoes) {
    const imgdll::OwnedHandle handle(NewPicture());
    ASSERT_TRUE(handle);
    {
        const imgdll::HandleLock outer = handle.Lock();
        ASSERT_TRUE(outer);
        ASSERT_EQ(outer.size(), 24u);
        EXPECT_EQ(outer.bytes().size(), 24u);
        EXPECT_EQ(outer.end() - outer.begin(), 24);
        EXPECT_EQ(outer.data()[0], 1);
        EXPECT_EQ(outer.data()[23], 24);
        {
            const imgdll::HandleLock inner(handle);
            EXPECT_EQ(inner.data(), outer.data());
            EXPECT_EQ(Locks(handle), 2);
        }
        EXPECT_EQ(Locks(handle), 1);
        // Written through the lock, read back through a new one.
        outer.data()[23] = 0xA5;
    }
    EXPECT_EQ(Locks(handle), 0);
    EXPECT_EQ(handle.Lock().data()[23], 0xA5);
    EXPECT_EQ(Locks(handle), 0);
}

TEST(HandleLock, WithoutAHandleIsEmptyAndKeepsTheLastError) {
    // The null result of a failed read, then a lock on it: the read's code stays reportable.
    const imgdll::OwnedHandle none(ImgCropResize(nullptr, 4, 2, 0, 0, 3, 1, 4, 2));
    ASSERT_FALSE(none);
    ASSERT_EQ(ImgGetLastError(), IMG_ERR_BAD_PARAM);
    const imgdll::OwnedHandle tooLarge(imgdll::NewRgbHandle(1u << 15, 1u << 14).release());
    ASSERT_FALSE(tooLarge);
    ASSERT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
    const imgdll::HandleLock lock = none.Lock();
    EXPECT_FALSE(lock);
    EXPECT_EQ(lock.data(), nullptr);
    EXPECT_EQ(lock.size(), 0u);
    EXPECT_TRUE(lock.bytes().empty());
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_NO_MEMORY);
}

}  // namespace
