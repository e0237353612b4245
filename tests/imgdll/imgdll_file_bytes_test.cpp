// ReadFileBytes: the bytes of a file up to a bound, with the open and read errors, and a
// mapping that still gives the file's bytes after the pages a decoder passed are handed back.
#include "codec_io/file_bytes.h"
#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

namespace fs = std::filesystem;
using codec_test::ScratchDir;
using codec_test::WriteBytes;

// Every byte differs from its neighbours' pages, so a page read from the wrong place shows.
std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> Copy(const imgdll::FileBytes& bytes) {
    return {bytes.data(), bytes.data() + bytes.size()};
}

struct BoundCase {
    size_t fileSize, maxBytes;
};

class FileBytesBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(FileBytesBound, AreTheFilesLeadingBytesUpToTheBound) {
    const BoundCase& c = GetParam();
    ScratchDir dir;
    const fs::path file = dir.File("data.bin");
    const std::vector<uint8_t> contents = Pattern(c.fileSize);
    WriteBytes(file, contents);
    imgdll::FileBytes bytes;
    ASSERT_EQ(imgdll::ReadFileBytes(file.string().c_str(), c.maxBytes, bytes), IMG_ERR_NONE);
    const size_t expected = std::min(c.fileSize, c.maxBytes);
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_TRUE(Copy(bytes) ==
                std::vector<uint8_t>(contents.begin(),
                                     contents.begin() + static_cast<std::ptrdiff_t>(expected)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileBytesBound,
                         ::testing::Values(BoundCase{0, 100}, BoundCase{1, 100},
                                           BoundCase{4097, 4097}, BoundCase{4097, 4096},
                                           BoundCase{4097, 1}, BoundCase{100, 0},
                                           BoundCase{3 << 20, SIZE_MAX}));

TEST(FileBytesErrors, MissingFilesAndFoldersDoNotOpen) {
    ScratchDir dir;
    imgdll::FileBytes bytes;
    EXPECT_EQ(imgdll::ReadFileBytes(dir.File("missing").string().c_str(), 100, bytes),
              IMG_ERR_FILE_OPEN);
    EXPECT_EQ(imgdll::ReadFileBytes(dir.path().string().c_str(), 100, bytes), IMG_ERR_FILE_OPEN);
    EXPECT_EQ(imgdll::ReadFileBytes("", 100, bytes), IMG_ERR_FILE_OPEN);
    EXPECT_EQ(bytes.size(), 0u);
}

// Handing back pages, in steps a decoder takes (not page-aligned, past the end, backwards),
// never changes what the bytes read: every page comes back from the file when touched again.
TEST(FileBytesRelease, KeepsEveryByteReadable) {
    ScratchDir dir;
    const fs::path file = dir.File("data.bin");
    const std::vector<uint8_t> contents = Pattern((size_t{5} << 20) + 1234);
    WriteBytes(file, contents);
    imgdll::FileBytes bytes;
    ASSERT_EQ(imgdll::ReadFileBytes(file.string().c_str(), SIZE_MAX, bytes), IMG_ERR_NONE);
    ASSERT_EQ(bytes.size(), contents.size());
    for (size_t offset = 0; offset < contents.size(); offset += 300001) {
        ASSERT_EQ(bytes.data()[offset], contents[offset]);
        bytes.ReleaseBefore(offset);
    }
    bytes.ReleaseBefore(size_t{3} << 20);
    bytes.ReleaseBefore(SIZE_MAX);
    EXPECT_TRUE(Copy(bytes) == contents);
}

// A file shortened under its mapping: the bytes it still has read as they are, those past its
// new end as zeros, and the read says it was cut short, without a signal ending the process.
// Two mappings at once: only the one whose file shrank is marked.
TEST(FileBytesShortened, LostBytesReadAsZerosAndTheReadIsCutShort) {
    ScratchDir dir;
    const std::vector<uint8_t> contents = Pattern(size_t{3} << 20);
    const fs::path shortened = dir.File("shortened.bin");
    const fs::path kept = dir.File("kept.bin");
    WriteBytes(shortened, contents);
    WriteBytes(kept, contents);
    imgdll::FileBytes cut, whole;
    ASSERT_EQ(imgdll::ReadFileBytes(shortened.string().c_str(), SIZE_MAX, cut), IMG_ERR_NONE);
    ASSERT_EQ(imgdll::ReadFileBytes(kept.string().c_str(), SIZE_MAX, whole), IMG_ERR_NONE);
    constexpr size_t kLeft = 5000;
    fs::resize_file(shortened, kLeft);
    EXPECT_FALSE(cut.CutShort());
    EXPECT_EQ(cut.data()[kLeft - 1], contents[kLeft - 1]);
    for (const size_t offset : {size_t{1} << 20, size_t{1} << 21, contents.size() - 1}) {
        EXPECT_EQ(cut.data()[offset], 0) << offset;
    }
    EXPECT_TRUE(cut.CutShort());
    EXPECT_TRUE(Copy(whole) == contents);
    EXPECT_FALSE(whole.CutShort());
}

// A mapping the library did not make still ends the process when its file shrinks: the guard
// answers only for its own mappings and leaves every other fault as it was (the default action,
// or the sanitizers' report, which exits with an error).
TEST(FileBytesShortenedDeathTest, OtherMappingsStillFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    const fs::path file = dir.File("other.bin");
    WriteBytes(file, Pattern(size_t{1} << 20));
    imgdll::FileBytes guarded;  // installs the handler
    ASSERT_EQ(imgdll::ReadFileBytes(file.string().c_str(), SIZE_MAX, guarded), IMG_ERR_NONE);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* const mapped = mmap(nullptr, size_t{1} << 20, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    fs::resize_file(file, 0);
    const auto faulted = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            const volatile uint8_t* bytes = static_cast<const uint8_t*>(mapped);
            static_cast<void>(bytes[size_t{1} << 19]);
            _exit(0);
        },
        faulted, "");
    munmap(mapped, size_t{1} << 20);
}

}  // namespace
