// Whatever the output is, a write either puts the whole new file there or leaves what was there:
// regular files are replaced keeping their mode and the links to them, devices and FIFOs are
// written in place, long names work, and nothing temporary outlives a failure or a signal.
#include "codec_io/replacing_file.h"
#include "codec_test_support.h"
#include "support/private_devices.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using codec_test::FileBytes;
using codec_test::ScratchDir;
using codec_test::WriteBytes;
namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::string kNew = "new contents\n";

int WriteNew(const fs::path& target) {
    return ImgWriteFile(target.c_str(), kNew.data(), kNew.size());
}

std::string Text(const fs::path& file) {
    const auto bytes = FileBytes(file);
    return {bytes.begin(), bytes.end()};
}

mode_t ModeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(0, lstat(file.c_str(), &info)) << file;
    return info.st_mode;
}

// Both temporary-file strategies: the unnamed file of Linux and the short hidden name.
class ReplacingFileTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { imgdll::ReplacingFile::UseNamedTemporaryOnly(GetParam()); }
    void TearDown() override { imgdll::ReplacingFile::UseNamedTemporaryOnly(false); }
    ScratchDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplacingFileTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(ReplacingFileTest, ReplacedFileKeepsItsPermissionBits) {
    for (const mode_t mode : {0600, 0640, 0755}) {
        const fs::path target = m_dir.File("out-" + std::to_string(mode));
        WriteBytes(target, kOld);
        ASSERT_EQ(0, chmod(target.c_str(), mode));
        ASSERT_EQ(1, WriteNew(target));
        EXPECT_EQ(kNew, Text(target));
        EXPECT_EQ(mode, ModeOf(target) & 07777);
    }
    EXPECT_EQ(3u, m_dir.Entries().size());
}

TEST_P(ReplacingFileTest, SymbolicLinkStaysAndItsFileIsReplaced) {
    fs::create_directory(m_dir.File("real"));
    const fs::path file = m_dir.File("real/picture.jpg");
    WriteBytes(file, kOld);
    ASSERT_EQ(0, chmod(file.c_str(), 0600));
    // A relative link, and a link to that link.
    fs::create_symlink("real/picture.jpg", m_dir.File("link"));
    fs::create_symlink(m_dir.File("link"), m_dir.File("link-to-link"));
    for (const char* name : {"link", "link-to-link"}) {
        ASSERT_EQ(1, WriteNew(m_dir.File(name)));
        EXPECT_TRUE(fs::is_symlink(m_dir.File(name)));
        EXPECT_EQ(kNew, Text(file));
        EXPECT_EQ(0600u, ModeOf(file) & 07777);
    }
    // A link to nothing yet creates the file it names.
    fs::create_symlink("real/created.jpg", m_dir.File("dangling"));
    ASSERT_EQ(1, WriteNew(m_dir.File("dangling")));
    EXPECT_TRUE(fs::is_symlink(m_dir.File("dangling")));
    EXPECT_EQ(kNew, Text(m_dir.File("real/created.jpg")));
    EXPECT_EQ(2u, std::distance(fs::directory_iterator(m_dir.File("real")), {}));
}

TEST_P(ReplacingFileTest, EveryNameTheFileSystemTakesCanBeWritten) {
    for (const size_t length : {size_t{1}, size_t{237}, size_t{238}, size_t{255}}) {
        const fs::path target = m_dir.File(std::string(length, 'n'));
        ASSERT_EQ(1, WriteNew(target)) << length;
        ASSERT_EQ(1, WriteNew(target)) << length << " over itself";
        EXPECT_EQ(kNew, Text(target));
    }
    EXPECT_EQ(4u, m_dir.Entries().size());
}

TEST_P(ReplacingFileTest, HardLinksKeepTheOldContents) {
    const fs::path target = m_dir.File("out.bmp");
    WriteBytes(target, kOld);
    fs::create_hard_link(target, m_dir.File("other-name"));
    ASSERT_EQ(1, WriteNew(target));
    EXPECT_EQ(kNew, Text(target));
    EXPECT_EQ(kOld, FileBytes(m_dir.File("other-name")));
}

TEST_P(ReplacingFileTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
    const fs::path target = m_dir.File("existing.bmp");
    WriteBytes(target, kOld);
    const auto rgb = codec_test::GradientPicture(16, 64);
    {
        codec_test::ProgressProbe stopMidway(3);
        EXPECT_EQ(0, ImgWriteBmp24(target.c_str(), rgb.data(), 16, 64));
        EXPECT_EQ(IMG_ERR_CANCELLED, ImgGetLastError());
    }
    EXPECT_EQ(kOld, FileBytes(target));
    // The folder cannot take a new file: the old one stays, nothing else appears.
    ASSERT_EQ(0, chmod(m_dir.path().c_str(), 0500));
    if (access(m_dir.path().c_str(), W_OK) != 0) {
        EXPECT_EQ(0, WriteNew(target));
        EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());
    }
    ASSERT_EQ(0, chmod(m_dir.path().c_str(), 0700));
    EXPECT_EQ(kOld, FileBytes(target));
    EXPECT_EQ(1u, m_dir.Entries().size());
}

// A process ended by a signal in the middle of a write takes its temporary file with it.
TEST_P(ReplacingFileTest, SignalDuringWriteLeavesNoTemporary) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        const fs::path target = m_dir.File("existing.bmp");
        WriteBytes(target, kOld);
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            static int toRaise = 0;
            toRaise = signalNumber;
            ImgSetProgressCallback([](unsigned done, unsigned) {
                if (done > 0) raise(toRaise);
                return 1;
            });
            const auto rgb = codec_test::GradientPicture(16, 64);
            ImgWriteBmp24(target.c_str(), rgb.data(), 16, 64);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(kOld, FileBytes(target));
        EXPECT_EQ(1u, m_dir.Entries().size()) << strsignal(signalNumber);
    }
}

// Nodes that are not regular files are written in place and stay what they are.
class NodeTarget : public testing::Test {
protected:
    ScratchDir m_dir;
};

TEST_F(NodeTarget, FifoWithReaderReceivesTheBytesAndStaysAFifo) {
    const fs::path fifo = m_dir.File("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    // The reader may not have opened its end yet: a writer without reader fails at once.
    int written = 0;
    for (int attempt = 0; attempt < 500 && written == 0; ++attempt) {
        written = WriteNew(fifo);
        if (written == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_EQ(1, written);
    EXPECT_EQ(kNew, received);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(1u, m_dir.Entries().size());
}

TEST_F(NodeTarget, FifoWithoutReaderFailsAtOnce) {
    const fs::path fifo = m_dir.File("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ(0, WriteNew(fifo));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(1u, m_dir.Entries().size());
}

TEST_F(NodeTarget, FifoWhoseReaderLeavesFailsWithoutSigpipe) {
    const fs::path fifo = m_dir.File("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // A reader that opens, takes nothing and goes away while a large picture is written.
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_LE(0, readEnd);
    imgdll::ReplacingFile output(fifo.c_str());
    ASSERT_NE(nullptr, output.stream());
    close(readEnd);
    const std::vector<char> bytes(1 << 20, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), output.stream());
    EXPECT_FALSE(output.Commit());
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
}

TEST_F(NodeTarget, DeviceNodeIsWrittenInPlace) {
    // A private null device in the test's folder; creating one needs privileges.
    const fs::path node = m_dir.File("null-device");
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot create a device node here";
    }
    EXPECT_EQ(1, WriteNew(node));
    EXPECT_TRUE(S_ISCHR(ModeOf(node)));
    EXPECT_EQ(1u, m_dir.Entries().size());
}

TEST_F(NodeTarget, FullDeviceReportsTheWriteError) {
    // A private "full" device refuses every write with ENOSPC; the device stays a device.
    const fs::path full = test_support::MakeFullDevice(m_dir.path());
    if (full.empty()) GTEST_SKIP() << "cannot create a device node here";
    EXPECT_EQ(0, WriteNew(full));
    EXPECT_EQ(IMG_ERR_FILE_WRITE, ImgGetLastError());
    const auto rgb = codec_test::GradientPicture(8, 8);
    EXPECT_EQ(0, ImgWriteJpeg(full.c_str(), rgb.data(), 8, 8, 75, 1, 0));
    EXPECT_EQ(IMG_ERR_FILE_WRITE, ImgGetLastError());
    EXPECT_TRUE(S_ISCHR(ModeOf(full)));
    EXPECT_EQ(1u, m_dir.Entries().size());
}

TEST_F(NodeTarget, FolderIsRefused) {
    EXPECT_EQ(0, WriteNew(m_dir.path()));
    EXPECT_EQ(IMG_ERR_FILE_OPEN, ImgGetLastError());
    EXPECT_TRUE(m_dir.Entries().empty());
}

// Writes `text` to `path` as a whole file; false when that fails.
bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// In a child process: a mount namespace of its own, private to it, with an empty file system over
// /proc. Returns false when namespaces cannot be made here (no privilege, user namespaces off).
bool HideProcInOwnNamespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNS) != 0) {
        // Unprivileged: a user namespace that maps us to ourselves grants the mount.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        if (!WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map",
                       std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map",
                       std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    // Nothing done here may reach the mounts of the rest of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return false;
    return access("/proc/self/fd", F_OK) != 0;
}

// Without /proc the unnamed temporary file cannot be named: the named one takes its place, for a
// new file and for a replaced one, and nothing temporary stays.
TEST(ReplacingFileWithoutProc, SavesThroughTheNamedTemporaryFile) {
    constexpr int kCannot = 77;
    ScratchDir dir;
    const fs::path fresh = dir.File("new.txt");
    const fs::path replaced = dir.File("old.txt");
    WriteBytes(replaced, kOld);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!HideProcInOwnNamespace()) _exit(kCannot);
        _exit(WriteNew(fresh) == 1 && WriteNew(replaced) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannot) {
        GTEST_SKIP() << "no mount namespace without /proc can be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save failed without /proc";
    EXPECT_EQ(Text(fresh), kNew);
    EXPECT_EQ(Text(replaced), kNew);
    EXPECT_EQ(dir.Entries().size(), 2u);
}

// Inputs that are not regular files are refused at once with "Error on file open"; a FIFO
// without a writer does not make a reader wait.
TEST(NodeInput, EveryReaderRefusesAFifoWithoutWaiting) {
    ScratchDir dir;
    const fs::path fifo = dir.File("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    using Read = ImgHandle (*)(const char*);
    const std::array<std::pair<const char*, Read>, 7> readers = {{
        {"jpeg",
         [](const char* f) {
             unsigned w, h;
             return ImgReadJpeg(f, &w, &h);
         }},
        {"png",
         [](const char* f) {
             unsigned w, h;
             return ImgReadPng(f, &w, &h);
         }},
        {"gif",
         [](const char* f) {
             unsigned w, h;
             ImgColorRef c;
             return ImgReadGif(f, &w, &h, &c);
         }},
        {"tiff",
         [](const char* f) {
             unsigned w, h;
             return ImgReadTiff(f, &w, &h);
         }},
        {"bmp",
         [](const char* f) {
             unsigned w, h;
             return ImgReadBmp(f, &w, &h);
         }},
        {"pcx",
         [](const char* f) {
             unsigned w, h;
             return ImgReadPcx(f, &w, &h);
         }},
        {"wmf",
         [](const char* f) {
             unsigned w, h;
             return ImgReadWmf(f, &w, &h, 64, 64, 0);
         }},
    }};
    for (const auto& [name, read] : readers) {
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            alarm(20);  // a reader that waits is ended by SIGALRM
            ImgHandle handle = read(fifo.c_str());
            ImgHandleFree(handle);
            _exit(handle != nullptr ? 100 : ImgGetLastError());
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << name << " did not return";
        EXPECT_EQ(IMG_ERR_FILE_OPEN, WEXITSTATUS(status)) << name;
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
}

}  // namespace
