// A large picture shortened by another program while a batch run reads it: the run ends with a
// read error (or with the picture, when the shortening came before or after the read), and
// never with a signal. The pictures are sparse files, so they cost no disk and read quickly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 8000 x 8000 RGB: 192 MB of pixels. The sanitizer build reads several times slower; a quarter
// of the rows keeps its run short and still needs many pages.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kWidth = 8000, kHeight = 2000;
#else
constexpr uint32_t kWidth = 8000, kHeight = 8000;
#endif
constexpr int kMinimumTries = 20;
constexpr int kMaximumTries = 80;

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

struct Picture {
    std::vector<uint8_t> head;  // the header; the pixels that follow are zeros (black)
    uint64_t size = 0;          // the whole file
};

Picture Bmp() {
    Picture p{std::vector<uint8_t>(54), 54 + uint64_t{kWidth} * 3 * kHeight};
    p.head[0] = 'B';
    p.head[1] = 'M';
    Put32(p.head, 2, static_cast<uint32_t>(p.size));
    Put32(p.head, 10, 54);
    Put32(p.head, 14, 40);
    Put32(p.head, 18, kWidth);
    Put32(p.head, 22, kHeight);
    Put16(p.head, 26, 1);
    Put16(p.head, 28, 24);
    return p;
}

// Run-length PCX with three planes; a zero byte is one literal pixel, so the zeros decode.
Picture Pcx() {
    Picture p{std::vector<uint8_t>(128), 128 + uint64_t{kWidth} * 3 * kHeight};
    p.head[0] = 10;
    p.head[1] = 5;
    p.head[2] = 1;
    p.head[3] = 8;
    Put16(p.head, 8, kWidth - 1);
    Put16(p.head, 10, kHeight - 1);
    p.head[65] = 3;
    Put16(p.head, 66, kWidth);
    Put16(p.head, 68, 1);
    return p;
}

// Uncompressed RGB in strips of 16 rows, the directory and its arrays before the pixels.
Picture Tiff() {
    constexpr uint32_t kRowsPerStrip = 16;
    const uint32_t strips = (kHeight + kRowsPerStrip - 1) / kRowsPerStrip;
    const uint32_t stripBytes = kWidth * 3 * kRowsPerStrip;
    constexpr uint16_t kEntries = 10;
    const uint32_t bitsAt = 8 + 2 + kEntries * 12 + 4;
    const uint32_t offsetsAt = bitsAt + 6;
    const uint32_t countsAt = offsetsAt + 4 * strips;
    const uint32_t pixelsAt = countsAt + 4 * strips;
    Picture p{std::vector<uint8_t>(pixelsAt), pixelsAt + uint64_t{stripBytes} * strips};
    p.head[0] = 'I';
    p.head[1] = 'I';
    Put16(p.head, 2, 42);
    Put32(p.head, 4, 8);
    Put16(p.head, 8, kEntries);
    size_t at = 10;
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Put16(p.head, at, tag);
        Put16(p.head, at + 2, type);
        Put32(p.head, at + 4, count);
        if (type == 3 && count == 1)
            Put16(p.head, at + 8, value);
        else
            Put32(p.head, at + 8, value);
        at += 12;
    };
    entry(256, 4, 1, kWidth);
    entry(257, 4, 1, kHeight);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, strips, offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, kRowsPerStrip);
    entry(279, 4, strips, countsAt);
    entry(284, 3, 1, 1);
    for (int i = 0; i < 3; ++i) Put16(p.head, bitsAt + 2 * i, 8);
    for (uint32_t s = 0; s < strips; ++s) {
        Put32(p.head, offsetsAt + 4 * s, pixelsAt + s * stripBytes);
        Put32(p.head, countsAt + 4 * s, stripBytes);
    }
    return p;
}

// Writes the header and makes the file its full size again (the rest reads as zeros).
void Restore(const fs::path& path, const Picture& picture) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.head.data()),
                  static_cast<std::streamsize>(picture.head.size()));
    }
    fs::resize_file(path, picture.size);
}

struct Ending {
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    std::string errors;
};

// Starts a batch run on `input`; after `delay`, shortens the file to its header and a page.
Ending RunAndShorten(const fs::path& folder, const fs::path& input, uint64_t keep,
                     Clock::duration delay, bool shorten) {
    const std::string in = input.string(), out = (folder / "out.jpg").string();
    const std::string errors = (folder / "errors.txt").string();
    std::vector<std::string> words = {TRIMORA_PROGRAM, "/B", "100", "/S", "256", in, "/O", out};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Only the test's own folders: no display, no user settings.
    std::vector<std::string> environment = {"HOME=" + folder.string(),
                                            "XDG_CONFIG_HOME=" + (folder / "config").string(),
                                            "PATH=/usr/bin:/bin", "KELVANE_NONINTERACTIVE=1"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string output = (folder / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Ending ending;
    if (spawned != 0) return ending;
    if (shorten) {
        std::this_thread::sleep_for(delay);
        fs::resize_file(input, keep);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ending;
    ending.signalled = WIFSIGNALED(status);
    ending.signal = ending.signalled ? WTERMSIG(status) : 0;
    ending.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream text(errors);
    ending.errors.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    return ending;
}

struct Case {
    const char* name;
    Picture (*make)();
};

class ShortenedWhileRead : public testing::TestWithParam<Case> {};

TEST_P(ShortenedWhileRead, EndsInAReadErrorNeverASignal) {
    char pattern[] = "/tmp/trimora_shortened_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    fs::create_directories(folder / "config");
    const Picture picture = GetParam().make();
    const fs::path input = folder / (std::string("large.") + GetParam().name);
    const uint64_t keep = picture.head.size() + 4096;

    // One whole read first: it must succeed, and its length spreads the shortenings over it.
    Restore(input, picture);
    const Clock::time_point start = Clock::now();
    const Ending whole = RunAndShorten(folder, input, keep, {}, false);
    const Clock::duration length = Clock::now() - start;
    ASSERT_EQ(whole.exitCode, 0) << whole.errors;

    int midRead = 0;
    for (int attempt = 0; attempt < kMaximumTries; ++attempt) {
        if (attempt >= kMinimumTries && midRead > 0) break;
        Restore(input, picture);
        // Delays sweep the run from its start to its end, finer on each pass.
        const int steps = 10 + attempt / 10 * 7;
        const auto delay = length * (attempt % steps) / steps;
        const Ending e = RunAndShorten(folder, input, keep, delay, true);
        ASSERT_FALSE(e.signalled) << GetParam().name << " try " << attempt << " ended by signal "
                                  << e.signal;
        if (e.exitCode != 0) {
            EXPECT_EQ(e.exitCode, 1);
            EXPECT_NE(e.errors.find("cannot be read"), std::string::npos) << e.errors;
            if (e.errors.find("Error on file read") != std::string::npos) ++midRead;
        }
    }
    EXPECT_GT(midRead, 0) << "no shortening landed in the middle of a read";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(Formats, ShortenedWhileRead,
                         testing::Values(Case{"bmp", &Bmp}, Case{"pcx", &Pcx}, Case{"tif", &Tiff}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
