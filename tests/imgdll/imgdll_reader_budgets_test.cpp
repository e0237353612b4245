// Memory follows the data: every input of reader_budget_inputs.h is read by every reader that
// takes its format, at full size and reduced as a batch run reads it, each read in a child
// process whose peak resident set the kernel reports. A reduced read stays under 256 MiB; a
// full read holds at most the picture it returns (3 bytes a pixel) plus 64 MiB over an idle
// child. The CPU time of each read is printed beside it (the benchmark compares it; no test
// asserts a time).
#include "codec_test_support.h"
#include "reader_budget_inputs.h"
#include "support/sanitizer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

using codec_test::ScratchDir;
using codec_test::WriteBytes;
using reader_budget::Format;

using test_support::kAddressSanitizer;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kReducedPeak = 256 * kMiB;
constexpr uint64_t kFullAllowance = 64 * kMiB;
constexpr unsigned kBatchLongSide = 256;

struct Path {
    const char* name;
    bool reduced;
    // Reads `file`, returns the picture's pixel count (0 when refused).
    ImgHandle (*read)(const char* file, unsigned* width, unsigned* height);
};

std::vector<Path> PathsFor(Format format) {
    switch (format) {
        case Format::kTiff:
            return {{"ImgReadTiff", false, ImgReadTiff},
                    {"ImgReadTiffReduced", true, [](const char* f, unsigned* w, unsigned* h) {
                         return ImgReadTiffReduced(f, w, h, kBatchLongSide);
                     }}};
        case Format::kJpeg:
            return {{"ImgReadJpeg", false, ImgReadJpeg},
                    {"ImgReadJpegReduced", true, [](const char* f, unsigned* w, unsigned* h) {
                         return ImgReadJpegReduced(f, w, h, kBatchLongSide);
                     }}};
        case Format::kGif:
            return {{"ImgReadGif", false,
                     [](const char* f, unsigned* w, unsigned* h) {
                         ImgColorRef colour = 0;
                         return ImgReadGif(f, w, h, &colour);
                     }},
                    {"ImgReadGifReduced", true, [](const char* f, unsigned* w, unsigned* h) {
                         ImgColorRef colour = 0;
                         return ImgReadGifReduced(f, w, h, &colour, kBatchLongSide);
                     }}};
        case Format::kPng:
            return {{"ImgReadPng", false, ImgReadPng},
                    {"ImgReadPngReduced", true, [](const char* f, unsigned* w, unsigned* h) {
                         return ImgReadPngReduced(f, w, h, kBatchLongSide);
                     }}};
        case Format::kWmf:
            // A metafile is drawn at the size asked for: the batch size is its only path.
            return {{"ImgReadWmf", true, [](const char* f, unsigned* w, unsigned* h) {
                         return ImgReadWmf(f, w, h, reader_budget::kWmfSide,
                                           reader_budget::kWmfSide, IMG_RGB(255, 255, 255));
                     }}};
    }
    return {};
}

struct ChildRun {
    bool exited = false;
    int code = -1;           // the reader's error code, IMG_ERR_NONE when it gave a picture
    uint64_t pixels = 0;     // of the picture it gave
    uint64_t peakBytes = 0;  // maximum resident set
    double cpuSeconds = 0;
};

// Runs `read` on `file` in a child; nullptr runs an idle child (the baseline).
ChildRun RunInChild(const Path* path, const std::string& file) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        uint64_t report[2] = {IMG_ERR_NONE, 0};
        if (path != nullptr) {
            unsigned width = 0, height = 0;
            ImgHandle handle = path->read(file.c_str(), &width, &height);
            report[0] = handle != nullptr ? uint64_t{IMG_ERR_NONE}
                                          : static_cast<uint64_t>(ImgGetLastError());
            report[1] = handle != nullptr ? uint64_t{width} * height : 0;
            ImgHandleFree(handle);
        }
        const bool written = write(pipeEnds[1], report, sizeof report) == sizeof report;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    ChildRun run;
    if (child < 0) {
        close(pipeEnds[0]);
        return run;
    }
    uint64_t report[2] = {0, 0};
    const bool got = read(pipeEnds[0], report, sizeof report) == sizeof report;
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.exited = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.code = static_cast<int>(report[0]);
    run.pixels = report[1];
    run.peakBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

TEST(ReaderBudgets, EveryPathStaysWithinWhatTheDataJustifies) {
    if (kAddressSanitizer) GTEST_SKIP() << "ASan's shadow memory hides the readers' peaks";
    const ScratchDir dir;
    const ChildRun idle = RunInChild(nullptr, "");
    ASSERT_TRUE(idle.exited);
    for (const reader_budget::Input& input : reader_budget::Inputs()) {
        const auto file = dir.File(input.name);
        WriteBytes(file, input.bytes);
        for (const Path& path : PathsFor(input.format)) {
            SCOPED_TRACE(input.name + " (" + std::to_string(input.bytes.size()) +
                         " bytes) through " + path.name);
            const ChildRun run = RunInChild(&path, file.string());
            ASSERT_TRUE(run.exited) << "the reader did not return";
            EXPECT_EQ(run.code == IMG_ERR_NONE, input.decodes)
                << "code " << run.code << " (" << ImgErrorText(run.code) << ")";
            const uint64_t grown =
                run.peakBytes > idle.peakBytes ? run.peakBytes - idle.peakBytes : 0;
            if (path.reduced) {
                EXPECT_LE(run.peakBytes, kReducedPeak) << "peak " << run.peakBytes / kMiB << " MiB";
            } else {
                EXPECT_LE(grown, run.pixels * 3 + kFullAllowance)
                    << "grew " << grown / kMiB << " MiB for " << run.pixels << " pixels";
            }
            std::printf("%-56s %-20s %-28s %6llu MiB %6.2f s CPU\n", input.name.c_str(), path.name,
                        run.code == IMG_ERR_NONE ? "read" : ImgErrorText(run.code),
                        static_cast<unsigned long long>(run.peakBytes / kMiB), run.cpuSeconds);
        }
    }
}

}  // namespace
